// Which blocks of a tiled recognition are new to a page, and the ids they get.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records/ocr_records.hpp"

namespace pw {

struct RepairMerge {
  std::vector<OcrBlock> blocks;  // the existing blocks unchanged, then the added ones
  uint64_t added = 0;
};

// A tile block is added when its confidence is at least 0.25, its trimmed text has two
// characters or more, its box is at least 5 x 5, and it does not cover 55% or more of the
// smaller box with an existing block or with a better (more confident, or equally confident
// and earlier) tile block. Added blocks come in reading order (y, then x) and are numbered on
// from the largest "bNNN" id of the existing blocks.
RepairMerge merge_repair_blocks(std::span<const OcrBlock> existing, std::span<const OcrBlock> tile_blocks);

// Whether candidate box `c` covers at least 0.55 of the smaller of the two boxes.
bool is_duplicate_box(const BBox& c, const BBox& b);

}  // namespace pw
