#include "ai/agent_prompt.hpp"

#include <gtest/gtest.h>

namespace pw {
namespace {

class AgentPromptTest : public ::testing::Test {
 protected:
  std::string text(const AppSettings& settings) const {
    const AgentPromptFolders folders{.chapter = "/data/chapters/ch-1",
                                     .compact_ocr = "/data/chapters/ch-1/ocr",
                                     .compact_translation = "/data/chapters/ch-1/out",
                                     .translated_images = "/data/chapters/ch-1/png"};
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
  settings.custom_system_prompt = " \t ";
  settings.source_language = "Japanese";
  const std::string dir = "/data/chapters/ch-1";
  EXPECT_EQ(
      text(settings),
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
      "- chapter_dir: " +
          dir +
          "\n"
          "- ocr_compact_dir: " +
          dir +
          "/ocr\n"
          "- compact_translation_output_dir: " +
          dir +
          "/out\n"
          "- translated_image_dir: " +
          dir +
          "/png\n"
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
}

TEST_F(AgentPromptTest, SettingsTextsGoInAsStored) {
  AppSettings settings;
  settings.base_system_prompt = "Line one.\nLine two.";
  settings.custom_system_prompt = "  Keep honorifics.  ";
  settings.ocr_text_note = "\tVertical.";
  const std::string prompt = text(settings);
  EXPECT_NE(prompt.find("- ocr_text_note: \tVertical.\n"), std::string::npos);
  EXPECT_NE(prompt.find("Base System Prompt from app settings:\nLine one.\nLine two.\n\n"), std::string::npos);
  EXPECT_NE(prompt.find("Custom Extra Prompt from app settings:\n  Keep honorifics.  \n\nProgram guardrail"),
            std::string::npos);
}

}  // namespace
}  // namespace pw
