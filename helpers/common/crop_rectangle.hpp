// The padded crop of a requested rectangle.
#pragma once

#include <optional>
#include <string_view>

#include "records/ocr_records.hpp"

namespace pw::helpers {

// Whole pixels (they may lie outside the image); width and height at least 1.
using CropRect = BBox;

// The request (x, y, w, h) widened on every side by `ratio` of its larger side, at least 40
// pixels, and cut short at the edges of a `image_width` by `image_height` image. A width or
// height below 1 (or NaN) counts as 1; a negative or NaN ratio as 0.
CropRect crop_rectangle(double x, double y, double w, double h, double ratio, double image_width, double image_height);

// The part of the crop inside the image (whole pixels), or nothing when they do not overlap.
std::optional<BBox> clip_to_image(const CropRect& crop, int image_width, int image_height);

}  // namespace pw::helpers
