/*
 * Picks the OCR blocks a request names, indexes existing translations by id, and puts corrected
 * texts back into the full translation. Ids tie the steps together, and both the selection and the
 * replacement fail with the list of ids that found no counterpart. The sets hold views into the
 * arguments, so nothing may outlive them.
 */
#include "pipeline/vision_fix_blocks.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text.hpp"

namespace pw {

Result<std::vector<OcrBlock>> selected_ocr_blocks(std::span<const OcrBlock> blocks, std::span<const std::string> ids) {
  const std::set<std::string_view> wanted(ids.begin(), ids.end());
  std::set<std::string_view> found;
  std::vector<OcrBlock> selected;
  for (const OcrBlock& block : blocks) {
    if (!wanted.contains(block.id)) continue;
    // Blocks are taken in page order, and an id requested twice still selects its block once.
    selected.push_back(block);
    found.insert(block.id);
  }
  std::vector<std::string_view> missing;
  for (const std::string& id : ids) {
    if (!found.contains(id)) missing.push_back(id);
  }
  if (!missing.empty()) {
    std::ranges::sort(missing);
    return fail(fmt::format("Selected OCR ids are not present on this page: {}", fmt::join(missing, ", ")));
  }
  // Only an empty `ids` gets here with nothing selected, as an id without a block has failed
  // above.
  if (selected.empty()) return fail(std::string(kNoBlocksSelected));
  return selected;
}

CompactTranslations translations_by_id(const TranslationPayload& payload) {
  CompactTranslations by_id;
  // When an id occurs twice, the later translation wins.
  for (const TranslationBlock& block : payload.translations) by_id.insert_or_assign(block.id, block.translated_text);
  return by_id;
}

Status replace_selected_translations(TranslationPayload& payload, std::span<const OcrBlock> selected,
                                     const CompactTranslations& fixed) {
  std::unordered_map<std::string_view, std::string_view> ocr_text;
  for (const OcrBlock& block : selected) ocr_text.insert_or_assign(block.id, block.text);
  std::set<std::string_view> replaced;
  for (TranslationBlock& block : payload.translations) {
    const auto found = fixed.find(block.id);
    if (found == fixed.end()) continue;
    // Text of whitespace alone counts as empty. The payload is edited in place, so after an error
    // it may be partly changed and must be discarded.
    const std::string_view text = trim(found->second);
    if (text.empty()) return fail(fmt::format("Vision Fix returned an empty translation for {}", block.id));
    block.translated_text = std::string(text);
    if (auto source = ocr_text.find(block.id); source != ocr_text.end()) {
      block.source_text = std::string(source->second);
      block.normalized_source_text = std::string(source->second);
    }
    block.confidence = 1.0;
    block.needs_review = false;
    block.notes = "Updated by Vision Fix.";
    replaced.insert(found->first);
  }
  std::vector<std::string_view> unreplaced;
  // With fixes for b002 and b005 but only b002 in the payload, b005 is reported here.
  for (const auto& [id, text] : fixed) {
    if (!replaced.contains(id)) unreplaced.push_back(id);
  }
  if (!unreplaced.empty()) {
    return fail(
        fmt::format("Selected ids have no existing full translation to replace: {}", fmt::join(unreplaced, ", ")));
  }
  return ok();
}

}  // namespace pw
