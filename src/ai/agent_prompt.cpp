#include "ai/agent_prompt.hpp"

#include <fmt/format.h>

#include "ai/translation_prompt.hpp"
#include "core/text.hpp"

namespace pw {
namespace {

// Arguments: 0 target language, 1 manga title, 2 chapter title, 3 chapter id, 4 source URL,
// 5 page count, 6-9 chapter, compact OCR, compact translation and rendered-image folders,
// 10 source language, 11 OCR note, 12 base prompt, 13 extra prompt, 14 program guardrail.
constexpr std::string_view kAgentPromptTemplate =
    "You are working as a local coding agent for Panelwright.\n"
    "\n"
    "Goal:\n"
    "Translate this MangaDex chapter into {0} from compact OCR files. Do not call the app AI API. Do not edit "
    "original images, OCR JSON, full translation JSON, or rendered output files.\n"
    "\n"
    "Chapter:\n"
    "- manga_title: {1}\n"
    "- chapter_title: {2}\n"
    "- chapter_id: {3}\n"
    "- source_url: {4}\n"
    "- page_count: {5}\n"
    "\n"
    "Paths:\n"
    "- chapter_dir: {6}\n"
    "- ocr_compact_dir: {7}\n"
    "- compact_translation_output_dir: {8}\n"
    "- translated_image_dir: {9}\n"
    "\n"
    "Language settings:\n"
    "- target_language: {0}\n"
    "- source_language: {10}\n"
    "- ocr_text_note: {11}\n"
    "\n"
    "Base System Prompt from app settings:\n"
    "{12}\n"
    "\n"
    "Custom Extra Prompt from app settings:\n"
    "{13}\n"
    "\n"
    "{14}\n"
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
    "- After writing files, tell the user to return to Panelwright and press Render ALL.\n";

constexpr std::string_view kNone = "(none)";

// The stored text when it is present and not blank, untrimmed; else "(none)".
std::string_view stored_or_none(const std::optional<std::string>& text) {
  return text && !is_blank(*text) ? std::string_view(*text) : kNone;
}

}  // namespace

std::string agent_prompt_text(const ChapterMeta& chapter, const AppSettings& settings,
                              const AgentPromptFolders& folders, std::string_view target_language) {
  return fmt::format(kAgentPromptTemplate, target_language, chapter.manga_title.value_or("(unknown)"), chapter.title,
                     chapter.chapter_id, chapter.source_url, chapter.page_count, folders.chapter, folders.compact_ocr,
                     folders.compact_translation, folders.translated_images, settings.source_language,
                     stored_or_none(settings.ocr_text_note),
                     settings.base_system_prompt.value_or(std::string(DEFAULT_BASE_SYSTEM_PROMPT)),
                     stored_or_none(settings.custom_system_prompt), PROGRAM_GUARDRAIL);
}

}  // namespace pw
