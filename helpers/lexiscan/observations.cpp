/*
 * Turns the recognizer's observations into page blocks, leaving out those without a candidate
 * while still counting their positions.
 */
#include "lexiscan/observations.hpp"

#include "lexiscan/ocr_file.hpp"

namespace pw::helpers {

std::vector<OcrBlock> blocks_from_observations(const std::vector<Observation>& observations, double image_width,
                                               double image_height, double offset_x, double offset_y, double scale) {
  std::vector<OcrBlock> blocks;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const Observation& observation = observations[i];
    if (!observation.best) continue;
    // If the second of three observations has no candidate, the blocks get the ids "b001" and
    // "b003"; the gap stays until the list is renumbered.
    blocks.push_back(OcrBlock{block_id(i + 1), observation.best->text,
                              static_cast<double>(observation.best->confidence),
                              map_to_page(observation.box, image_width, image_height, offset_x, offset_y, scale)});
  }
  return blocks;
}

}  // namespace pw::helpers
