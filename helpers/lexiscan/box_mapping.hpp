// Recognizer boxes to page pixels. The recognizer reports a box as fractions of the image it
// read, origin at the bottom-left and y growing upwards; the page wants pixels from the top-left.
#pragma once

#include "records/ocr_records.hpp"

namespace pw::helpers {

struct NormalizedBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The box on a page, for an image of `image_width` by `image_height` pixels that is the page
// region at (offset_x, offset_y) enlarged `scale` times. Nothing is rounded.
BBox map_to_page(const NormalizedBox& box, double image_width, double image_height, double offset_x = 0,
                 double offset_y = 0, double scale = 1);

// A pixel rectangle of an image as the recognizer's normalized box.
NormalizedBox normalize_pixel_box(const BBox& box, double image_width, double image_height);

}  // namespace pw::helpers
