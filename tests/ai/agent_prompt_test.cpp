/*
 * Checks the prompt text built for an agent from one fixed chapter, four fixed folders and the
 * settings each test chooses. The fixture holds the chapter and makes the call, so a test varies
 * the settings alone. One test compares the full text with a stored file, the other looks for
 * fragments whose spacing must survive.
 */
#include "ai/agent_prompt.hpp"

#include <gtest/gtest.h>

#include "support/fixture_text.hpp"

namespace pw {
namespace {

class AgentPromptTest : public ::testing::Test {
 protected:
  std::string text(const AppSettings& settings) const {
    const AgentPromptFolders folders{.chapter = "/data/chapters/ch-1",
                                     .compact_ocr = "/data/chapters/ch-1/067bca",
                                     .compact_translation = "/data/chapters/ch-1/3e7301",
                                     .translated_images = "/data/chapters/ch-1/f83a7c"};
    return agent_prompt_text(chapter, settings, folders, "thai");
  }

  ChapterMeta chapter{.chapter_id = "ch-1",
                      .source_url = "https://example.org/chapter/1",
                      .title = "Chapter 1",
                      .page_count = 3,
                      .status = "completed"};
};

TEST_F(AgentPromptTest, TheWholeText) {
  AppSettings settings;
  // Blank but not empty, so the full comparison also covers a custom prompt made of whitespace.
  settings.custom_system_prompt = " \t ";
  settings.source_language = "Japanese";
  std::string expected = testing::fixture_text("prompts/agent_prompt.txt");
  // Resuming at the replaced spot is enough: the inserted path holds no placeholder, so the loop
  // ends.
  for (auto at = expected.find("{chapter_dir}"); at != std::string::npos; at = expected.find("{chapter_dir}", at)) {
    expected.replace(at, std::string_view("{chapter_dir}").size(), "/data/chapters/ch-1");
  }
  EXPECT_EQ(text(settings), expected);
}

TEST_F(AgentPromptTest, SettingsTextsGoInAsStored) {
  AppSettings settings;
  settings.base_system_prompt = "Line one.\nLine two.";
  settings.custom_system_prompt = "  Keep honorifics.  ";
  settings.ocr_text_note = "\tVertical.";
  const std::string prompt = text(settings);
  EXPECT_NE(prompt.find("- ocr_text_note: \tVertical.\n"), std::string::npos);
  EXPECT_NE(prompt.find("Base System Prompt from app settings:\nLine one.\nLine two.\n\n"), std::string::npos);
  // The two spaces on each side stay, whereas the translation prompt trims its extra prompt.
  EXPECT_NE(prompt.find("Custom Extra Prompt from app settings:\n  Keep honorifics.  \n\nProgram guardrail"),
            std::string::npos);
}

}  // namespace
}  // namespace pw
