/*
 * Compares each non-blank block only with the last member of the open group, so a group is a chain
 * whose first and last boxes may lie far apart. The pair test measures the two axes separately and
 * holds the gaps against limits that grow with the mean box size and the strength.
 */
#include "records/box_groups.hpp"

#include <algorithm>
#include <cmath>

#include "core/text.hpp"

namespace pw {

double distance_scale(GroupingStrength strength) {
  switch (strength) {
    case GroupingStrength::Conservative: return 0.6;
    case GroupingStrength::Aggressive: return 1.5;
    case GroupingStrength::Balanced: break;
  }
  return 1.0;
}

namespace {

// Without the finite checks a NaN `y` would slip through: its comparisons are false, so the
// vertical gap would come out as 0.
bool usable(const BBox& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h) && b.w > 0 && b.h > 0;
}

// One axis of a box pair: the spans [a_start, a_start + a_len] and [b_start, b_start + b_len].
struct SpanPair {
  double gap;            // 0 when the spans touch or overlap
  double overlap_ratio;  // shared length over the smaller length (at least 1), 0 without overlap
};

SpanPair measure_spans(double a_start, double a_len, double b_start, double b_len) {
  const double a_end = a_start + a_len;
  const double b_end = b_start + b_len;
  double gap = 0;
  if (a_end < b_start) gap = b_start - a_end;
  else if (b_end < a_start) gap = a_start - b_end;
  const double shared = std::min(a_end, b_end) - std::max(a_start, b_start);
  // Measured against the smaller length, a short span inside a long one scores 1: 0 to 100 and 20
  // to 60 share 40 of 40.
  const double ratio = shared > 0 ? shared / std::max(1.0, std::min(a_len, b_len)) : 0.0;
  return {gap, ratio};
}

}  // namespace

bool boxes_join(const BBox& p, const BBox& b, GroupingStrength strength) {
  if (!usable(p) || !usable(b)) return false;
  const double scale = distance_scale(strength);
  const SpanPair horizontal = measure_spans(p.x, p.w, b.x, b.w);
  const SpanPair vertical = measure_spans(p.y, p.h, b.y, b.h);
  const double mean_height = std::max(1.0, (p.h + b.h) / 2);
  const double mean_width = std::max(1.0, (p.w + b.w) / 2);
  // Two boxes 20 high give max(36, 24) = 36, scaled to 21.6 when Conservative and 54 when
  // Aggressive.
  const double vertical_limit = std::max(1.8 * mean_height, 24.0) * scale;
  const double horizontal_limit = std::max(0.5 * mean_width, 24.0) * scale;
  const double centre_distance = std::abs((p.x + p.w / 2) - (b.x + b.w / 2));

  if (vertical.gap > vertical_limit) return false;
  // Once the vertical gap fits, one is enough: near centres, columns overlapping by a quarter, or
  // close neighbours sharing enough height.
  return centre_distance <= std::max(0.75 * mean_width, 40.0) * scale || horizontal.overlap_ratio >= 0.25 ||
         (horizontal.gap <= horizontal_limit && vertical.overlap_ratio >= 0.45);
}

std::vector<std::vector<std::size_t>> group_boxes(std::span<const OcrBlock> blocks, GroupingStrength strength) {
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> open;
  const auto close = [&] {
    if (open.size() >= 2) groups.push_back(std::move(open));
    open.clear();
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (is_blank(blocks[i].text)) continue;
    if (!open.empty()) {
      const bool joins = open.size() < kMaxGroupSize && boxes_join(blocks[open.back()].bbox, blocks[i].bbox, strength);
      // The block that did not fit starts the next group, even when it was refused only because
      // twelve members were reached.
      if (!joins) close();
    }
    open.push_back(i);
  }
  // The last group has no following block to end it.
  close();
  return groups;
}

}  // namespace pw
