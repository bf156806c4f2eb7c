// What a text recognizer reports for one image, and its blocks on the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lexiscan/box_mapping.hpp"
#include "records/ocr_records.hpp"

namespace pw::helpers {

struct Candidate {
  std::string text;
  float confidence = 0;  // 0 to 1
};

struct Observation {
  std::optional<Candidate> best;
  NormalizedBox box;
};

// One block per observation with a candidate, in order, its box mapped to the page (see
// map_to_page) and a provisional id of the observation's position (skipped ones counted).
std::vector<OcrBlock> blocks_from_observations(const std::vector<Observation>& observations, double image_width,
                                               double image_height, double offset_x = 0, double offset_y = 0,
                                               double scale = 1);

}  // namespace pw::helpers
