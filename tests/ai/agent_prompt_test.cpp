#include "ai/agent_prompt.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/fixture_text.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using namespace std::chrono_literals;

class AgentPromptTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    dirs.app_data_dir = root / "app";
    chapter_folder = root / "app" / "data" / "chapters" / "ch-1";
    ChapterMeta chapter{.chapter_id = "ch-1",
                        .source_url = "https://example.org/chapter/1",
                        .title = "Chapter 1",
                        .page_count = 3,
                        .status = "completed",
                        .created_at = "2024-01-01T00:00:00+00:00",
                        .updated_at = "2024-01-01T00:00:00+00:00"};
    ASSERT_TRUE(save_chapter(chapter_folder, chapter).has_value());
  }

  void write_settings(const AppSettings& settings) {
    ASSERT_TRUE(write_settings_file(*settings_path(dirs), settings).has_value());
  }

  Result<AgentPromptResult> create(std::string_view id = "ch-1", std::string_view target = "thai") {
    return create_agent_prompt({dirs, {}, store}, id, target, [this] { return now; });
  }

  AppDirs dirs;
  MemoryCredentialStore store;
  fs::path chapter_folder;
  SystemTime now = SystemTime(std::chrono::sys_days(std::chrono::year(2025) / 3 / 4)) + 5h + 250ms;
};

TEST_F(AgentPromptTest, WritesTheWholePromptAndMarksTheChapter) {
  AppSettings settings;
  settings.custom_system_prompt = " \t ";
  settings.source_language = "Japanese";
  write_settings(settings);

  auto result = create();
  ASSERT_TRUE(result.has_value()) << result.error();
  const std::string dir = path_text(chapter_folder);
  std::string expected = testing::fixture_text("prompts/agent_prompt.txt");
  const std::string_view slot = "{chapter_dir}";
  for (auto at = expected.find(slot); at != std::string::npos; at = expected.find(slot, at + dir.size())) {
    expected.replace(at, slot.size(), dir);
  }
  EXPECT_EQ(result->prompt, expected);

  const fs::path prompt_path = chapter_folder / "manual" / "agent_prompt.txt";
  EXPECT_EQ(result->prompt_path, path_text(prompt_path));
  EXPECT_EQ(read_file_bytes(prompt_path).value_or(""), result->prompt);
  EXPECT_EQ(result->message, "Agent prompt created.");
  const std::string reply = json::to_compact(*result);
  EXPECT_TRUE(reply.starts_with(R"({"chapter":{"chapter_id":"ch-1",)")) << reply;
  EXPECT_TRUE(reply.ends_with(R"(,"message":"Agent prompt created."})")) << reply;
  EXPECT_TRUE(fs::is_directory(chapter_folder / kCompactOcrDir));
  EXPECT_TRUE(fs::is_directory(chapter_folder / kCompactTranslationDir));
  EXPECT_FALSE(fs::exists(chapter_folder / kRenderedImageDir));

  EXPECT_EQ(result->chapter.status, "manual_prompt_ready");
  EXPECT_EQ(result->chapter.target_language, "thai");
  EXPECT_EQ(result->chapter.updated_at, "2025-03-04T05:00:00.250+00:00");
  const auto saved = read_chapter(chapter_folder);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->status, "manual_prompt_ready");
  EXPECT_EQ(saved->target_language, "thai");
  EXPECT_EQ(saved->updated_at, result->chapter.updated_at);
}

TEST_F(AgentPromptTest, SettingsTextsGoInAsStored) {
  AppSettings settings;
  settings.base_system_prompt = "Line one.\nLine two.";
  settings.custom_system_prompt = "  Keep honorifics.  ";
  settings.ocr_text_note = "\tVertical.";
  write_settings(settings);
  auto result = create();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_NE(result->prompt.find("- ocr_text_note: \tVertical.\n"), std::string::npos);
  EXPECT_NE(result->prompt.find("Base System Prompt from app settings:\nLine one.\nLine two.\n\n"), std::string::npos);
  EXPECT_NE(result->prompt.find("Custom Extra Prompt from app settings:\n  Keep honorifics.  \n\nProgram guardrail"),
            std::string::npos);
}

TEST_F(AgentPromptTest, RepeatingGivesTheSamePromptAndALaterTime) {
  auto first = create();
  now += 1s;
  auto second = create();
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->prompt, second->prompt);
  EXPECT_GT(second->chapter.updated_at, first->chapter.updated_at);
}

TEST_F(AgentPromptTest, RefusedIdsAndMissingChaptersChangeNothing) {
  auto bad = create("../ch-1");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("Invalid chapter id")) << bad.error();
  auto missing = create("nope");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(chapter_folder / "manual"));
  EXPECT_FALSE(fs::exists(chapter_folder.parent_path() / "nope"));
}

TEST_F(AgentPromptTest, UnreadableSettingsFailBeforeAnyChange) {
  ASSERT_TRUE(write_file(*settings_path(dirs), "{\"model\": null}").has_value());
  auto result = create();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("invalid type: null")) << result.error();
  EXPECT_FALSE(fs::exists(chapter_folder / "manual"));
  EXPECT_EQ(read_chapter(chapter_folder)->status, "completed");
}

TEST_F(AgentPromptTest, FailedPromptWriteKeepsTheSavedStatus) {
  ASSERT_TRUE(create_dirs(chapter_folder / "manual" / "agent_prompt.txt").has_value());
  auto result = create();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_chapter(chapter_folder)->status, "manual_prompt_ready");
}

}  // namespace
}  // namespace pw
