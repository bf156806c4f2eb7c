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

}  // namespace pw::helpers
