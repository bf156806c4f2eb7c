// The blocks a vision fix works on: the user's selection among the page's OCR blocks, and the
// replacement of their translations in the page's full translation.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/compact_translation.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace pw {

inline constexpr std::string_view kNoBlocksSelected =
    "No OCR blocks selected. Use Repair Page first if the text has no bbox.";

// The OCR blocks whose id is one of `ids` (compared exactly), in OCR order. Errors: "Selected
// OCR ids are not present on this page: ..." (sorted), then `kNoBlocksSelected`.
Result<std::vector<OcrBlock>> selected_ocr_blocks(std::span<const OcrBlock> blocks, std::span<const std::string> ids);

// Each translation block's text by id, the later block winning.
CompactTranslations translations_by_id(const TranslationPayload& payload);

// Gives every translation block named in `fixed` the trimmed new text, confidence 1.0, no
// review flag and the note "Updated by Vision Fix.", and the selected block's OCR text as its
// source. Errors: "Vision Fix returned an empty translation for {id}", "Selected ids have no
// existing full translation to replace: ..." (sorted); the payload may be partly changed then.
Status replace_selected_translations(TranslationPayload& payload, std::span<const OcrBlock> selected,
                                     const CompactTranslations& fixed);

}  // namespace pw
