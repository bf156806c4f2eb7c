/*
 * Compares the boxes of read lines to merge passes without repeats and to put a column's lines in
 * order. Both list functions change the caller's vector in place.
 */
#include "lexiscan/line_merge.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace pw::helpers {

double overlap_of_smaller(const BBox& a, const BBox& b) {
  const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  if (w <= 0 || h <= 0) return 0;
  const double smaller = std::min(a.w * a.h, b.w * b.h);
  // Boxes of 10 by 10 and 20 by 20 that share 5 by 10 give 50 / 100, or 0.5.
  return smaller > 0 ? (w * h) / smaller : 0;
}

std::size_t letters_and_digits(std::string_view text) {
  const std::u32string chars = utf8_to_utf32(text);
  return static_cast<std::size_t>(
      std::ranges::count_if(chars, [](char32_t c) { return is_alphabetic(c) || is_numeric(c); }));
}

void add_unseen_lines(std::vector<ReadLine>& kept, const std::vector<ReadLine>& extra, double max_overlap) {
  const std::size_t original = kept.size();
  for (const ReadLine& line : extra) {
    // Only lines held before the call are compared, so two lines of `extra` that overlap each
    // other can both be added.
    const bool seen = std::any_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(original),
                                  [&](const ReadLine& k) { return overlap_of_smaller(k.box, line.box) > max_overlap; });
    if (!seen) kept.push_back(line);
  }
}

void in_column_order(std::vector<ReadLine>& lines) {
  const auto shares_width = [](const ReadLine& a, const ReadLine& b) {
    const double shared = std::min(a.box.x + a.box.w, b.box.x + b.box.w) - std::max(a.box.x, b.box.x);
    return 2 * shared >= std::min(a.box.w, b.box.w);
  };
  const bool one_column = std::ranges::all_of(lines, [&](const ReadLine& line) {
    // Every pair must pass, as a chain of overlaps could link two columns through a wide line.
    return std::ranges::all_of(lines, [&](const ReadLine& other) { return shares_width(line, other); });
  });
  if (one_column) std::ranges::stable_sort(lines, {}, [](const ReadLine& line) { return line.box.y; });
}

}  // namespace pw::helpers
