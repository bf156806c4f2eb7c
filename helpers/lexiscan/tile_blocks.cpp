/*
 * Filters the blocks of a tiled recognition by two tests that must both pass: where the block lies
 * and what its text holds. Position is tested first, so the text is examined only for blocks on a
 * text area.
 */
#include "lexiscan/tile_blocks.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "lexiscan/line_merge.hpp"

namespace pw::helpers {
namespace {

// As a line of the whole-page reading (see tesseract_reader.cpp).
constexpr float kLeastConfidence = 0.3f;
constexpr std::size_t kLeastLetters = 2;
constexpr std::size_t kFewLetters = 2;
constexpr float kSureFewLetters = 0.8f;
constexpr double kLeastShareOnText = 0.5;

std::size_t marks_of(std::string_view text) {
  const std::u32string chars = utf8_to_utf32(text);
  return static_cast<std::size_t>(std::ranges::count_if(chars, [](char32_t c) { return !is_white_space(c); }));
}

// The share of the block's own area that lies on the area.
double share_on(const BBox& block, const BBox& area) {
  // Boxes that merely touch or lie apart give a width or height of zero or less and so no share,
  // and a block without area is never divided by.
  const double w = std::min(block.x + block.w, area.x + area.w) - std::max(block.x, area.x);
  const double h = std::min(block.y + block.h, area.y + area.h) - std::max(block.y, area.y);
  const double own = block.w * block.h;
  return w > 0 && h > 0 && own > 0 ? (w * h) / own : 0;
}

}  // namespace

bool holds_letters(const OcrBlock& block) {
  const std::size_t letters = letters_and_digits(block.text);
  // "ab--" has 2 letters among 4 marks and is dropped; "ab-" has 2 of 3 and passes.
  if (letters < kLeastLetters || 2 * letters <= marks_of(block.text)) return false;
  if (!(block.confidence >= kLeastConfidence)) return false;
  return letters > kFewLetters || block.confidence >= kSureFewLetters;
}

std::vector<OcrBlock> text_blocks_only(std::vector<OcrBlock> blocks, std::span<const BBox> text_areas) {
  std::erase_if(blocks, [&](const OcrBlock& block) {
    // One area must reach the share alone: 30% on each of two areas is not enough.
    const bool on_text = std::ranges::any_of(
        text_areas, [&](const BBox& area) { return share_on(block.bbox, area) >= kLeastShareOnText; });
    return !on_text || !holds_letters(block);
  });
  return blocks;
}

}  // namespace pw::helpers
