// Box groups: runs of neighbouring OCR blocks whose boxes sit together, a hint that they
// may belong to one speech bubble.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "records/ocr_records.hpp"

namespace pw {

// How far apart two boxes may be and still group. Balanced is the translation prompt's
// rule; Conservative scales every distance limit by 0.6, Aggressive by 1.5 (the overlap
// ratios stay the same).
enum class GroupingStrength { Conservative, Balanced, Aggressive };

inline constexpr std::size_t kMaxGroupSize = 12;

// The factor on every distance limit: 0.6, 1 or 1.5.
double distance_scale(GroupingStrength strength);

// Walks the non-blank blocks once in OCR order and returns the groups found, each as
// indices into `blocks` in OCR order with two to twelve members. Blank blocks neither join
// nor break a group; a block whose box is not finite or has no area ends the open group.
std::vector<std::vector<std::size_t>> group_boxes(std::span<const OcrBlock> blocks,
                                                  GroupingStrength strength = GroupingStrength::Balanced);

// The pairwise test of the rule: may `next` join a group whose last member is `previous`?
bool boxes_join(const BBox& previous, const BBox& next, GroupingStrength strength = GroupingStrength::Balanced);

}  // namespace pw
