#include "image_limits.hpp"

namespace pw::helpers {

bool within_limits(double width, double height, const ImageLimits& limits) {
  return width >= 1 && height >= 1 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

int largest_scale_within(double width, double height, int wanted, const ImageLimits& limits) {
  for (int k = wanted; k >= 1; --k) {
    if (within_limits(width * k, height * k, limits)) return k;
  }
  return 0;
}

}  // namespace pw::helpers
