// The compact translation text `page_NNN.txt`: two header lines, then one "id: text" line a
// block. The model answers in it, people and agents edit it, the manual render reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace pw {

// Block id to translated text, both trimmed.
using CompactTranslations = std::map<std::string, std::string>;

// The file's text: "# page NNN", the generated-by line, then one line for each non-empty
// OCR block that a translation answers (the last translation of an id wins), in OCR order.
std::string compact_translation_text(std::span<const OcrBlock> blocks, std::span<const TranslationBlock> translations,
                                     uint64_t page_index);

// Writes `compact_translation_text`, creating missing parent folders. Errors: the file
// system's text.
Status write_compact_translation(const std::filesystem::path& path, std::span<const OcrBlock> blocks,
                                 std::span<const TranslationBlock> translations, uint64_t page_index);

// Reads "id: text" and "bNNN> text" lines; skips blank and "#" lines and lines with an empty
// text. Errors: "{label} line {n} must use `id: translated text`", "{label} line {n} has an
// empty id", "{label} has duplicate id `{id}`".
Result<CompactTranslations> parse_compact_translation_text(std::string_view text, std::string_view label);

// Reads the file and parses it labelled with its path. A read error gives
// "Could not read compact translation {path}: {error}".
Result<CompactTranslations> parse_compact_translation(const std::filesystem::path& path);

}  // namespace pw
