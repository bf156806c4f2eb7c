/*
 * Builds the system and user prompts of a translation request as plain text. The user prompt is
 * one template whose numbered slots receive the languages, note, task, group section and block
 * lines; the last two are rendered from the same blocks, so the ids in both agree. Absent or blank
 * optional texts are replaced by a fixed sentence, so their headings are never left without
 * content. The output rules appear in both prompts and ask for the `id: text` shape in which the
 * lines are sent.
 */
#include "ai/translation_prompt.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "records/box_groups.hpp"
#include "records/compact_translation.hpp"

namespace pw {
namespace {

constexpr std::string_view kNoExtraPrompt = "No extra user prompt.";
constexpr std::string_view kNoOcrNote = "No extra OCR note.";

// Arguments: target language, source language, OCR note, task, group section, block lines.
constexpr std::string_view kUserPromptTemplate =
    "Target language: {0}\n"
    "Source language setting: {1}\n"
    "OCR text note: {2}\n"
    "Task: Translate this manga page into {0} from compact OCR lines.\n"
    "Context-first principle:\n"
    "- Read all input lines first and silently reconstruct the intended sentence/dialogue before translating any "
    "id.\n"
    "- Treat the source language setting as the primary language of the OCR text while still using names, SFX, "
    "and page context.\n"
    "- Use the whole page context to understand fragments, split bubbles, missing punctuation, and noisy OCR.\n"
    "- If a Groups section is present, ids in the same group are likely one bubble or connected dialogue; use it "
    "as context only and still return each id separately.\n"
    "- Repair likely OCR mistakes only when surrounding lines support the intended meaning.\n"
    "- Use context to understand each id, but keep each output line faithful to that id's own source text.\n"
    "Output contract:\n"
    "- Each input line uses `id: source text`.\n"
    "- Return plain text only in `id: translation` format.\n"
    "- Include one line for every input block id with non-empty source text.\n"
    "- Keep each id exactly the same and do not invent extra ids.\n"
    "- Do not return JSON, Markdown, bullets, explanations, page summaries, confidence, notes, or code fences.\n"
    "Quality rules:\n"
    "- Translate the intended meaning, not word-by-word OCR fragments or phonetic readings.\n"
    "- Use the selected source language first; if a short name, SFX, or borrowed word is in another language, "
    "keep the shortest faithful meaning.\n"
    "- If multiple ids are fragments of the same sentence, use the full sentence meaning while keeping each id "
    "aligned to its fragment.\n"
    "- If the target language is Thai, every line must read as natural Thai manga dialogue, not broken machine "
    "translation.\n"
    "- If a translation sounds like syllables, romanization, or word-by-word noise, redo it from the reconstructed "
    "meaning.\n"
    "- Do not invent long dialogue from tiny or broken OCR.\n"
    "{3}\n"
    "{4}Lines:\n"
    "{5}";

// The trimmed text, or the fallback when it is absent or blank.
std::string_view trimmed_or(const std::optional<std::string>& text, std::string_view fallback) {
  // The result is a view, so the text passed in must outlive its use; the callers pass config
  // members, which live through the formatting.
  if (!text || is_blank(*text)) return fallback;
  return trim(*text);
}

}  // namespace

std::string pipeline_guardrail(std::string_view target_language) {
  return fmt::format(
      "Pipeline guardrail: return plain text only, one line per input id, formatted exactly as `id: translation`. "
      "Do not return JSON, Markdown, bullets, explanations, page summaries, confidence, notes, or code fences. "
      "Include every input id exactly once, do not invent ids, and use non-empty translations. "
      "Target language: {}.",
      target_language);
}

std::string prompt_block_lines(std::span<const OcrBlock> blocks) {
  std::string out;
  for (const auto& block : blocks) {
    // A block without text gets no line, so the model is never asked for an id that has nothing to
    // translate.
    if (is_blank(block.text)) continue;
    // The break goes before every line but the first, so the text has no trailing one. Blocks b001
    // "Hi\nthere", b002 " " and b003 "No" give "b001: Hi there\nb003: No"; a line feed kept inside
    // a text would split one id over two lines.
    if (!out.empty()) out += '\n';
    out += fmt::format("{}: {}", trim(block.id), single_line_text(block.text));
  }
  return out;
}

std::string prompt_group_section(std::span<const OcrBlock> blocks) {
  const auto groups = group_boxes(blocks);
  if (groups.empty()) return {};
  std::string out = "Groups:\n";
  for (std::size_t n = 0; n < groups.size(); ++n) {
    if (n > 0) out += '\n';
    // Group numbers start at 1 and are padded to three digits: n = 0 gives g001, n = 11 gives
    // g012, and n = 999 simply widens to g1000.
    out += fmt::format("g{:03}:", n + 1);
    // Groups hold positions in `blocks`, so they must be read against the very span they were
    // computed from.
    for (std::size_t index : groups[n]) out += fmt::format(" {}", trim(blocks[index].id));
  }
  // The blank line after the groups belongs to the section because the template puts "Lines:"
  // directly behind it; an empty section therefore leaves no gap.
  return out + "\n\n";
}

TranslationPrompt translation_prompt_parts(const AiConfig& config, std::string_view target_language,
                                           std::span<const OcrBlock> blocks, std::optional<std::string_view> task) {
  // The user's extra prompt stands between the two guardrails, so the output format is stated
  // after it. Config texts are passed as arguments, never as the format string, so braces in them
  // are copied literally.
  std::string system =
      fmt::format("{}\n\n{}\n\nExtra user prompt:\n{}\n\n{}", config.system_prompt, PROGRAM_GUARDRAIL,
                  trimmed_or(config.custom_system_prompt, kNoExtraPrompt), pipeline_guardrail(target_language));
  // The argument order must match slots {0} to {5} of the template; the target language fills {0}
  // in both places it occurs.
  std::string user = fmt::format(kUserPromptTemplate, target_language, config.source_language,
                                 trimmed_or(config.ocr_text_note, kNoOcrNote), task.value_or(kDefaultTranslationTask),
                                 prompt_group_section(blocks), prompt_block_lines(blocks));
  return {std::move(system), std::move(user)};
}

}  // namespace pw
