// Joining the lines of several recognition passes over one image.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/ocr_records.hpp"

namespace pw::helpers {

struct ReadLine {
  std::string text;
  float confidence = 0;  // 0 to 1
  BBox box;              // pixels of the image read
};

// The share of the smaller box that the two boxes have in common (0 to 1).
double overlap_of_smaller(const BBox& a, const BBox& b);

// The number of letters and digits in the text. A further pass over what the layout left
// takes no line with fewer than two: fragments of drawings read as "\\", "N" or "|".
std::size_t letters_and_digits(std::string_view text);

// Appends the lines of `extra` that overlap no line of `kept` by more than `max_overlap`.
void add_unseen_lines(std::vector<ReadLine>& kept, const std::vector<ReadLine>& extra, double max_overlap);

// The lines of one column crop ordered top to bottom: the recognizer can give a glyph parted from
// the rest of its column by a wide gap as a line after the rest ("の番だ" then "僕"). Lines that
// do not all share at least half the narrower one's width (a crop that holds two columns) keep
// their order.
void in_column_order(std::vector<ReadLine>& lines);

}  // namespace pw::helpers
