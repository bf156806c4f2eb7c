// The main program's reading and rewriting of a page's OCR JSON file, and the compact OCR
// text written next to it for people and outside agents.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "core/result.hpp"
#include "records/ocr_records.hpp"

namespace pw {

// The whole file as one OCR payload. Errors: the file system's or the JSON reader's text.
Result<OcrPayload> read_ocr_payload(const std::filesystem::path& path);

// Pretty JSON, `width` and `height` only when known; creates missing parent folders and
// replaces the file atomically.
Status write_ocr_payload(const std::filesystem::path& path, const OcrPayload& payload);

// One "id: text" line for each block with non-blank text, both trimmed and the text's line
// feeds turned into spaces; every line ends with a line feed, and a page without text gives
// a single line feed.
std::string compact_ocr_text(std::span<const OcrBlock> blocks);

// Reads the OCR file (its errors end the call before anything is created), then writes its
// compact text, creating missing parent folders and replacing the file atomically.
Status write_compact_ocr(const std::filesystem::path& ocr_path, const std::filesystem::path& compact_path);

}  // namespace pw
