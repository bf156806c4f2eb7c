// Which blocks of a tiled recognition are text. Each tile is read enlarged five times, where
// screentone dots and speed lines grow to the size of letters; a block is kept only when it
// holds real letters, read as surely as a whole-page line must be, and lies on ink that the
// whole-page reading takes for text once texture is painted out.
#pragma once

#include <span>
#include <vector>

#include "records/ocr_records.hpp"

namespace pw::helpers {

// Two letters or digits at least, and more of them than other marks; a block of two is kept
// only when sure (crossing strokes read as "X" or "N").
bool holds_letters(const OcrBlock& block);

// The blocks that hold letters and lie at least half on one of `text_areas` (page pixels).
std::vector<OcrBlock> text_blocks_only(std::vector<OcrBlock> blocks, std::span<const BBox> text_areas);

}  // namespace pw::helpers
