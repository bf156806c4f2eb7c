#include "box_mapping.hpp"

#include <cmath>

namespace pw::helpers {

BBox map_to_page(const NormalizedBox& box, double image_width, double image_height, double offset_x,
                 double offset_y, double scale) {
  const double bw = std::abs(box.width);
  const double bh = std::abs(box.height);
  return BBox{
      (box.x * image_width) / scale + offset_x,
      ((1 - box.y) - bh) * image_height / scale + offset_y,
      (bw * image_width) / scale,
      (bh * image_height) / scale,
  };
}

NormalizedBox normalize_pixel_box(const Rect& box, double image_width, double image_height) {
  return NormalizedBox{box.left / image_width, 1 - (box.top + box.height) / image_height, box.width / image_width,
                       box.height / image_height};
}

}  // namespace pw::helpers
