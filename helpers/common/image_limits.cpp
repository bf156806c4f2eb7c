/*
 * Checks image sizes against the limits, words the refusal and finds the largest enlargement that
 * fits. Sizes are multiplied as doubles, so large sides cannot overflow an int.
 */
#include "common/image_limits.hpp"

#include <fmt/format.h>

namespace pw::helpers {

bool within_limits(double width, double height, const ImageLimits& limits) {
  return width >= 1 && height >= 1 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

std::string too_large_text(std::string_view purpose, std::string_view path, int width, int height,
                           const ImageLimits& limits) {
  return fmt::format("Image is too large to {}: {} is {}x{} pixels (at most {} megapixels and {} pixels a side)",
                     purpose, path, width, height, limits.max_pixels / 1e6, limits.max_side);
}

int largest_scale_within(double width, double height, int wanted, const ImageLimits& limits) {
  for (int k = wanted; k >= 1; --k) {
    // For 5000 by 3000, factor 4 gives 240 million pixels; under a limit of 150 million, 3 is
    // returned with 135 million.
    if (within_limits(width * k, height * k, limits)) return k;
  }
  return 0;
}

}  // namespace pw::helpers
