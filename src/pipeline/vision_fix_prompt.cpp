/*
 * Builds both texts of the request by plain formatting and reports no errors. The selected blocks
 * are first flattened to one line each, and that list closes the user text, after the rules that
 * refer to it. The answer format the rules demand, `id: translation`, is one that the compact
 * translation parser reads.
 */
#include "pipeline/vision_fix_prompt.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "core/text.hpp"

namespace pw {
namespace {

constexpr std::string_view kVisionTask =
    "You are correcting selected manga translations using the cropped page image. Return only the corrected "
    "target-language meaning for the selected OCR ids.";

std::string block_lines(std::span<const OcrBlock> selected, const CompactTranslations& current) {
  std::string lines;
  for (const OcrBlock& block : selected) {
    std::string translation;
    // A block without a translation is still listed, with an empty `current`, because the rules
    // ask for every selected id.
    if (auto found = current.find(block.id); found != current.end()) translation = found->second;
    // Line breaks become spaces so that one block stays one line: a stored "Wait" and "here!" on
    // two lines is sent as "Wait here!".
    std::ranges::replace(translation, '\n', ' ');
    if (!lines.empty()) lines += '\n';
    lines += fmt::format("{}: source=`{}` current=`{}`", trim(block.id), single_line_text(block.text), translation);
  }
  return lines;
}

}  // namespace

TranslationPrompt vision_fix_prompt_parts(const AiConfig& config, std::string_view target_language,
                                          std::span<const OcrBlock> selected, const CompactTranslations& current) {
  std::string system = fmt::format("{}\n\n{}\n\n{}", config.system_prompt, PROGRAM_GUARDRAIL, kVisionTask);
  // The target language appears twice, hence the numbered placeholders; fmt does not allow mixing
  // them with plain `{}`.
  std::string user = fmt::format(
      "Target language: {0}\n"
      "Source language setting: {1}\n"
      "Task: Look at the cropped manga image and correct the selected translations. Use the visible image context "
      "more than noisy OCR when needed.\n"
      "Rules:\n"
      "- Return plain text only.\n"
      "- Format exactly `id: translation`, one line per selected id.\n"
      "- Include every selected id exactly once.\n"
      "- Do not invent ids, do not return JSON, Markdown, bullets, notes, or explanations.\n"
      "- Translate dialogue meaning naturally. If a line is SFX, use a short natural sound in {0}.\n"
      "- If unsure, choose a conservative translation that fits the image.\n"
      "Selected OCR/current translations:\n"
      "{2}",
      target_language, config.source_language, block_lines(selected, current));
  return {std::move(system), std::move(user)};
}

}  // namespace pw
