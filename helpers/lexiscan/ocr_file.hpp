// The OCR JSON file that lexiscan writes: every member present, compact, members in the order
// width, height, blocks; id, text, confidence, bbox; x, y, w, h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/ocr_records.hpp"

namespace pw::helpers {

struct OcrFile {
  double width = 0;
  double height = 0;
  std::vector<OcrBlock> blocks;
};

// "b" and the 1-based position, zero-padded to at least three digits: "b012", "b1000".
std::string block_id(std::size_t position);

// Gives every block the id of its position in the list.
void renumber_blocks(std::vector<OcrBlock>& blocks);

// Compact JSON; fails, naming the value, when a number is not finite (JSON has no form for it).
Result<std::string> encode_ocr_file(const OcrFile& file);

}  // namespace pw::helpers

template <>
struct pw::json::Record<pw::helpers::OcrFile> {
  static constexpr std::string_view name = "OcrFile";
  static constexpr auto fields = std::tuple{json::field("width", &pw::helpers::OcrFile::width),
                                            json::field("height", &pw::helpers::OcrFile::height),
                                            json::field("blocks", &pw::helpers::OcrFile::blocks)};
};
