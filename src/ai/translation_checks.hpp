// The checks that tie translated blocks to the OCR blocks of a page. An OCR block is
// non-empty when its trimmed text is; ids are compared exactly as stored.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/compact_translation.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace pw {

struct ValidatedTranslations {
  std::vector<TranslationBlock> valid;  // OCR order, one a non-empty OCR block at most
  std::vector<std::string> missing;     // ids of non-empty OCR blocks left without one, OCR order
  std::vector<std::string> unknown;     // returned ids of no non-empty OCR block, sorted
};

// The ids of the map that are no ids of non-empty OCR blocks, sorted by bytes.
std::vector<std::string> compact_extra_ids(std::span<const OcrBlock> blocks, const CompactTranslations& translations);

// One block for each non-empty OCR block the map answers, in OCR order: source texts from the
// OCR block, confidence 1.0, needs_review false, empty notes.
TranslationPayload compact_translation_payload(std::span<const OcrBlock> blocks, CompactTranslations translations);

// Keeps the last non-blank translation of each non-empty OCR block (a blank source text is
// filled from the OCR text) and reports the missing and the unknown ids.
ValidatedTranslations validated_translations(std::span<const OcrBlock> blocks,
                                             std::vector<TranslationBlock> translations);

// The payload's texts by id once they answer exactly the selected blocks. Errors:
// "Vision Fix returned unknown OCR ids: ...", then "Vision Fix did not return all selected
// OCR ids: ...".
Result<CompactTranslations> compact_translations_by_id(std::span<const OcrBlock> selected,
                                                       const TranslationPayload& payload);

}  // namespace pw
