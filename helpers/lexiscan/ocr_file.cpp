/*
 * Numbers the blocks and encodes the page as JSON. All numbers are checked before encoding starts,
 * so a bad value gives an error and no partial text.
 */
#include "lexiscan/ocr_file.hpp"

#include <cmath>

#include <fmt/format.h>

namespace pw::helpers {
namespace {

Status check_finite(double value, std::string_view what) {
  if (std::isfinite(value)) return ok();
  return fail(fmt::format("Could not encode OCR JSON: {} is not a finite number", what));
}

Status check_block(const OcrBlock& block) {
  const std::pair<double, std::string_view> values[] = {{block.confidence, "confidence"},
                                                        {block.bbox.x, "bbox x"},
                                                        {block.bbox.y, "bbox y"},
                                                        {block.bbox.w, "bbox w"},
                                                        {block.bbox.h, "bbox h"}};
  // The first bad value in this order is the one reported, for example "the bbox w of block b002
  // is not a finite number".
  for (const auto& [value, member] : values) {
    TRY(check_finite(value, fmt::format("the {} of block {}", member, block.id)));
  }
  return ok();
}

}  // namespace

std::string block_id(std::size_t position) { return fmt::format("b{:03}", position); }

void renumber_blocks(std::vector<OcrBlock>& blocks) {
  // Ids are overwritten by position, which closes gaps: "b001", "b003" becomes "b001", "b002".
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i].id = block_id(i + 1);
}

Result<std::string> encode_ocr_file(const OcrFile& file) {
  TRY(check_finite(file.width, "the page width"));
  TRY(check_finite(file.height, "the page height"));
  for (const OcrBlock& block : file.blocks) TRY(check_block(block));
  return json::to_compact(file);
}

}  // namespace pw::helpers
