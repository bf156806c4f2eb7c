// The OCR result of one page as the main program holds it: `OcrPayload`, `OcrBlock`, `BBox`.
// Read leniently (each record also as an array of its values; `width` and `height` may be
// absent or null), written with `width` and `height` only when present.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"

namespace pw {

// An axis-aligned rectangle in image pixels, origin at the top-left.
struct BBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const BBox&) const = default;
};

struct OcrBlock {
  std::string id;
  std::string text;
  double confidence = 0;
  BBox bbox;
};

struct OcrPayload {
  std::optional<double> width;
  std::optional<double> height;
  std::vector<OcrBlock> blocks;
};

template <>
struct json::Record<BBox> {
  static constexpr std::string_view name = "BBox";
  static constexpr bool array_form = true;
  static constexpr auto fields = std::tuple{json::field("x", &BBox::x), json::field("y", &BBox::y),
                                            json::field("w", &BBox::w), json::field("h", &BBox::h)};
};

template <>
struct json::Record<OcrBlock> {
  static constexpr std::string_view name = "OcrBlock";
  static constexpr bool array_form = true;
  static constexpr auto fields =
      std::tuple{json::field("id", &OcrBlock::id), json::field("text", &OcrBlock::text),
                 json::field("confidence", &OcrBlock::confidence), json::field("bbox", &OcrBlock::bbox)};
};

template <>
struct json::Record<OcrPayload> {
  static constexpr std::string_view name = "OcrPayload";
  static constexpr bool array_form = true;
  static constexpr auto fields = std::tuple{json::field("width", &OcrPayload::width, json::kOmitNone),
                                            json::field("height", &OcrPayload::height, json::kOmitNone),
                                            json::field("blocks", &OcrPayload::blocks)};
};

// Reads an OCR JSON file. Errors: the file system's text, or the JSON reader's text with its
// line and column; no prefix.
Result<OcrPayload> read_ocr_payload(const std::filesystem::path& path);

// Pretty JSON, `width` and `height` only when known; creates missing parent folders and
// replaces the file atomically.
Status write_ocr_payload(const std::filesystem::path& path, const OcrPayload& payload);

// The compact OCR text: one "id: text" line for each block with non-blank text, both trimmed
// and the text's line feeds turned into spaces; every line ends with a line feed, and a page
// without text gives a single line feed.
std::string compact_ocr_text(std::span<const OcrBlock> blocks);

// Reads the OCR file (its errors end the call before anything is created), then writes its
// compact text, creating missing parent folders and replacing the file atomically.
Status write_compact_ocr(const std::filesystem::path& ocr_path, const std::filesystem::path& compact_path);

}  // namespace pw
