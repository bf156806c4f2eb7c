#include "ai/agent_prompt.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "settings/memory_credential_store.hpp"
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
  EXPECT_EQ(result->prompt,
            "You are working as a local coding agent for Panelwright.\n"
            "\n"
            "Goal:\n"
            "Translate this MangaDex chapter into thai from compact OCR files. Do not call the app AI API. Do not "
            "edit original images, OCR JSON, full translation JSON, or rendered output files.\n"
            "\n"
            "Chapter:\n"
            "- manga_title: (unknown)\n"
            "- chapter_title: Chapter 1\n"
            "- chapter_id: ch-1\n"
            "- source_url: https://example.org/chapter/1\n"
            "- page_count: 3\n"
            "\n"
            "Paths:\n"
            "- chapter_dir: " + dir + "\n"
            "- ocr_compact_dir: " + dir + "/067bca\n"
            "- compact_translation_output_dir: " + dir + "/3e7301\n"
            "- translated_image_dir: " + dir + "/f83a7c\n"
            "\n"
            "Language settings:\n"
            "- target_language: thai\n"
            "- source_language: Japanese\n"
            "- ocr_text_note: (none)\n"
            "\n"
            "Base System Prompt from app settings:\n"
            "You are a manga translator who understands the story context and translates naturally for comic "
            "dialogue.\n"
            "\n"
            "Custom Extra Prompt from app settings:\n"
            "(none)\n"
            "\n"
            "Program guardrail (always applied):\n"
            "- First understand the intended manga dialogue from the page context, then translate meaning into "
            "natural target language.\n"
            "- OCR may be noisy, split across ids, missing punctuation, or have recognition mistakes; repair it only "
            "when context supports it.\n"
            "- Do not translate broken OCR word-by-word or as phonetic reading.\n"
            "- Keep proper names, spells, chants, SFX, and intentionally untranslated terms only when that fits the "
            "context.\n"
            "\n"
            "Rules:\n"
            "1. Work page-by-page; keep at most 3 OCR pages in context.\n"
            "2. Skip existing compact_translation_output_dir/page_XXX.txt unless overwrite is explicitly requested.\n"
            "3. Do not re-read OCR or just-written output only for verification.\n"
            "4. Do not run shell scripts or bulk commands to count ids across all pages.\n"
            "5. Keep every OCR block id exactly the same; ids may skip numbers, so never add missing sequential ids.\n"
            "6. Write one `id: translated text` line per input id. Use `:` as the separator, never `>` or other "
            "separators.\n"
            "7. Do not merge multiple ids or split one id across multiple lines.\n"
            "8. Write plain text only. Do not write JSON or Markdown.\n"
            "\n"
            "Finish:\n"
            "- Every non-empty OCR block id should appear once in its page compact translation file.\n"
            "- Missing pages are allowed only if the OCR page has no translatable text.\n"
            "- The app will validate missing or duplicate ids during Render PAGE/ALL.\n"
            "- After writing files, tell the user to return to Panelwright and press Render ALL.\n");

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
  EXPECT_EQ(result.error(),
            "Could not write " + (chapter_folder / "manual" / "agent_prompt.txt").string() + ": Is a directory (os error 21)");
  EXPECT_EQ(read_chapter(chapter_folder)->status, "manual_prompt_ready");
}

}  // namespace
}  // namespace pw
