/*
 * Turns a requested rectangle into a padded crop in whole pixels, then cuts that crop to the
 * image. The first step absorbs NaN and undersized input but may return a crop that misses the
 * image; the second detects that and returns nothing.
 */
#include "common/crop_rectangle.hpp"

#include <algorithm>
#include <cmath>

namespace pw::helpers {
namespace {

constexpr double kMinimumPadding = 40;

// Comparisons with NaN are false, so a NaN falls to the fallback in each of these.
double at_least_one(double v) { return v >= 1 ? v : 1; }
double non_negative_or_zero(double v) { return v >= 0 ? v : 0; }
double below_or(double v, double limit) { return v < limit ? v : limit; }

}  // namespace

CropRect crop_rectangle(double x, double y, double w, double h, double ratio, double image_width, double image_height) {
  const double w1 = at_least_one(w);
  const double h1 = at_least_one(h);
  const double side = std::max(w1, h1);
  // For w 200, h 30 and ratio 0.1 the product is 20, so the padding rises to 40. At x 100, y 50 in
  // a 1000 by 800 image the crop becomes 60, 10, 280, 110.
  const double product = side * non_negative_or_zero(ratio);
  const double pad = product >= kMinimumPadding ? product : kMinimumPadding;
  const double left = non_negative_or_zero(x - pad);
  const double top = non_negative_or_zero(y - pad);
  const double right = below_or(x + w1 + pad, image_width);
  const double bottom = below_or(y + h1 + pad, image_height);
  // A request far past the right edge makes right smaller than left; the width then becomes 1, not
  // negative.
  return CropRect{std::floor(left), std::floor(top), at_least_one(std::ceil(right - left)),
                  at_least_one(std::ceil(bottom - top))};
}

std::optional<BBox> clip_to_image(const CropRect& crop, int image_width, int image_height) {
  const double left = std::max(crop.x, 0.0);
  const double top = std::max(crop.y, 0.0);
  const double right = std::min(crop.x + crop.w, static_cast<double>(image_width));
  const double bottom = std::min(crop.y + crop.h, static_cast<double>(image_height));
  if (!(right > left && bottom > top)) return std::nullopt;
  return BBox{left, top, right - left, bottom - top};
}

}  // namespace pw::helpers
