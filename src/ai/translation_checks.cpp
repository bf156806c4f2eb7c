/*
 * Matches returned translations to OCR blocks by exact id. A compact map is turned into a payload
 * or searched for stray ids, while a list of translated blocks is split into valid, missing and
 * unknown. The same set of ids, taken from the blocks with text, decides what counts as unknown on
 * both paths. Payload blocks and valid translations come out in page order because the loops walk
 * the OCR blocks and look the answers up.
 */
#include "ai/translation_checks.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text.hpp"

namespace pw {
namespace {

// The set holds views into the blocks' own ids, so it must not outlive them.
std::unordered_set<std::string_view> non_empty_ids(std::span<const OcrBlock> blocks) {
  std::unordered_set<std::string_view> ids;
  for (const auto& block : blocks) {
    if (!is_blank(block.text)) ids.insert(block.id);
  }
  return ids;
}

}  // namespace

std::vector<std::string> compact_extra_ids(std::span<const OcrBlock> blocks, const CompactTranslations& translations) {
  const auto known = non_empty_ids(blocks);
  std::vector<std::string> extra;
  for (const auto& [id, text] : translations) {
    if (!known.contains(id)) extra.push_back(id);  // the map is already sorted by bytes
  }
  return extra;
}

TranslationPayload compact_translation_payload(std::span<const OcrBlock> blocks, CompactTranslations translations) {
  TranslationPayload payload;
  for (const auto& block : blocks) {
    if (is_blank(block.text)) continue;
    auto found = translations.find(block.id);
    if (found == translations.end()) continue;
    payload.translations.push_back(TranslationBlock{
        .id = block.id,
        .source_text = block.text,
        .normalized_source_text = block.text,
        .translated_text = std::move(found->second),
        .confidence = 1.0,
        .needs_review = false,
        .notes = std::string(),
    });
  }
  return payload;
}

ValidatedTranslations validated_translations(std::span<const OcrBlock> blocks,
                                             std::vector<TranslationBlock> translations) {
  const auto known = non_empty_ids(blocks);
  ValidatedTranslations result;
  std::unordered_map<std::string, TranslationBlock> candidates;
  for (auto& translation : translations) {
    const bool blank = is_blank(translation.translated_text);
    if (known.contains(translation.id)) {
      // A later duplicate replaces an earlier one, but a blank one is dropped first: "Hi", "",
      // "Hey" for b001 leaves "Hey", and "Hi", "" leaves "Hi".
      if (!blank) candidates.insert_or_assign(translation.id, std::move(translation));
    } else if (!blank && std::ranges::find(result.unknown, translation.id) == result.unknown.end()) {
      result.unknown.push_back(translation.id);
    }
  }
  for (const auto& block : blocks) {
    if (is_blank(block.text)) continue;
    // Taking the entry out of the map means one translation fills one block; a second OCR block
    // with the same id would be listed as missing.
    auto candidate = candidates.extract(block.id);
    if (candidate.empty()) {
      result.missing.push_back(block.id);
      continue;
    }
    TranslationBlock& valid = candidate.mapped();
    if (is_blank(valid.source_text)) valid.source_text = block.text;
    result.valid.push_back(std::move(valid));
  }
  std::ranges::sort(result.unknown);
  return result;
}

Result<CompactTranslations> compact_translations_by_id(std::span<const OcrBlock> selected,
                                                       const TranslationPayload& payload) {
  // The payload is const, so the check consumes a copy of its blocks.
  const ValidatedTranslations checked = validated_translations(selected, payload.translations);
  if (!checked.unknown.empty()) {
    return fail(fmt::format("Vision Fix returned unknown OCR ids: {}", fmt::join(checked.unknown, ", ")));
  }
  if (!checked.missing.empty()) {
    return fail(fmt::format("Vision Fix did not return all selected OCR ids: {}", fmt::join(checked.missing, ", ")));
  }
  CompactTranslations by_id;
  for (const auto& block : payload.translations) by_id.insert_or_assign(block.id, block.translated_text);
  return by_id;
}

}  // namespace pw
