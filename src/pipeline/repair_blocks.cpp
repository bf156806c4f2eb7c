/*
 * Decides which tile blocks are new to a page and gives them ids. `merge_repair_blocks` filters
 * out weak candidates, takes the rest from most to least confident, drops those that cover a known
 * or already accepted box, sorts the survivors by position and numbers them after the largest
 * existing id. Existing blocks pass through unchanged and come first.
 */
#include "pipeline/repair_blocks.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/text.hpp"

namespace pw {
namespace {

constexpr double kMinConfidence = 0.25;
constexpr std::size_t kMinTextLength = 2;
constexpr double kMinSide = 5;
constexpr double kDuplicateCover = 0.55;

// NaN fails every test: each comparison with it is false.
bool is_candidate(const OcrBlock& block) {
  return block.confidence >= kMinConfidence && code_point_count(trim(block.text)) >= kMinTextLength &&
         block.bbox.w >= kMinSide && block.bbox.h >= kMinSide;
}

// std::fmax/fmin give the other operand when one is NaN.
double overlap(double a_start, double a_size, double b_start, double b_size) {
  return std::fmax(0.0, std::fmin(a_start + a_size, b_start + b_size) - std::fmax(a_start, b_start));
}

// Each side is clamped before multiplying, since two negative sides would otherwise give a
// positive area.
double area(const BBox& box) { return std::fmax(box.w, 0.0) * std::fmax(box.h, 0.0); }

// The number of an id "b123" or "b+123" that fits in 64 bits.
std::optional<uint64_t> id_number(std::string_view id) {
  if (!id.starts_with('b')) return std::nullopt;
  id.remove_prefix(1);
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Checks before multiplying, so `value` cannot wrap. An id too large for 64 bits is treated as
    // having no number.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Decimal digits counted up by one, so numbering past the largest 64-bit id still gives new ids.
void increment(std::string& digits) {
  // "129" becomes "130" and stops at the 2; "99" turns into "00" and then gets a leading 1, "100".
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Gaps are not reused: b001 and b007 give "8". Ids that don't parse are skipped, and with none
// left numbering starts at "1".
std::string first_new_number(std::span<const OcrBlock> existing) {
  std::optional<uint64_t> largest;
  for (const OcrBlock& block : existing) {
    if (auto number = id_number(block.id); number && (!largest || *number > *largest)) largest = number;
  }
  std::string digits = largest ? std::to_string(*largest) : "0";
  increment(digits);
  return digits;
}

// A stable insertion sort: well defined for comparisons that treat NaN as equal to everything,
// which std::stable_sort does not promise.
template <class Less>
void stable_insertion_sort(std::vector<OcrBlock>& blocks, Less less) {
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    OcrBlock block = std::move(blocks[i]);
    std::size_t j = i;
    for (; j > 0 && less(block, blocks[j - 1]); --j) blocks[j] = std::move(blocks[j - 1]);
    blocks[j] = std::move(block);
  }
}

}  // namespace

// Measured against the smaller box, so a 10x10 box inside a 100x100 one covers 100/100 and is a
// duplicate, whichever is passed first. A box without area never is, which also avoids dividing by
// zero.
bool is_duplicate_box(const BBox& c, const BBox& b) {
  const double intersection = overlap(c.x, c.w, b.x, b.w) * overlap(c.y, c.h, b.y, b.h);
  const double smaller = std::fmin(area(c), area(b));
  return smaller > 0 && intersection / smaller >= kDuplicateCover;
}

RepairMerge merge_repair_blocks(std::span<const OcrBlock> existing, std::span<const OcrBlock> tile_blocks) {
  std::vector<OcrBlock> candidates;
  for (const OcrBlock& block : tile_blocks) {
    if (is_candidate(block)) candidates.push_back(block);
  }
  // Most confident first, so that when two candidates overlap the surer one is accepted and the
  // other dropped.
  stable_insertion_sort(candidates, [](const OcrBlock& a, const OcrBlock& b) { return a.confidence > b.confidence; });

  std::vector<OcrBlock> accepted;
  const auto overlaps_any = [](const OcrBlock& candidate, std::span<const OcrBlock> blocks) {
    for (const OcrBlock& block : blocks) {
      if (is_duplicate_box(candidate.bbox, block.bbox)) return true;
    }
    return false;
  };
  for (OcrBlock& candidate : candidates) {
    if (!overlaps_any(candidate, existing) && !overlaps_any(candidate, accepted))
      accepted.push_back(std::move(candidate));
  }
  // Top to bottom, then left to right, so that the new ids follow the position on the page rather
  // than the confidence.
  stable_insertion_sort(accepted, [](const OcrBlock& a, const OcrBlock& b) {
    if (a.bbox.y < b.bbox.y) return true;
    if (b.bbox.y < a.bbox.y) return false;
    return a.bbox.x < b.bbox.x;
  });

  RepairMerge merge{.blocks = {existing.begin(), existing.end()}, .added = accepted.size()};
  std::string number = first_new_number(existing);
  for (OcrBlock& block : accepted) {
    // Replaces the tile run's own id, which could clash with an existing one. Padding is to three
    // digits at least: "8" gives "b008", "1000" gives "b1000".
    block.id = fmt::format("b{:0>3}", number);
    increment(number);
    merge.blocks.push_back(std::move(block));
  }
  return merge;
}

}  // namespace pw
