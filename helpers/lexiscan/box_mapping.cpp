/*
 * Converts boxes both ways; with zero offset and scale 1 the two functions undo each other.
 */
#include "lexiscan/box_mapping.hpp"

#include <cmath>

namespace pw::helpers {

BBox map_to_page(const NormalizedBox& box, double image_width, double image_height, double offset_x, double offset_y,
                 double scale) {
  const double bw = std::abs(box.width);
  const double bh = std::abs(box.height);
  // The flip needs the box's upper edge: y 0.2 and height 0.1 in an image 1000 high give a top of
  // 700.
  return BBox{
      (box.x * image_width) / scale + offset_x,
      ((1 - box.y) - bh) * image_height / scale + offset_y,
      (bw * image_width) / scale,
      (bh * image_height) / scale,
  };
}

NormalizedBox normalize_pixel_box(const BBox& box, double image_width, double image_height) {
  return NormalizedBox{box.x / image_width, 1 - (box.y + box.h) / image_height, box.w / image_width,
                       box.h / image_height};
}

}  // namespace pw::helpers
