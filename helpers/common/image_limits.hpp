// Sizes beyond which the helpers refuse an image rather than exhaust memory or the recognizer.
#pragma once

#include <string>
#include <string_view>

namespace pw::helpers {

struct ImageLimits {
  double max_pixels;
  double max_side;
};

// Tesseract keeps coordinates in 16 bits, so no side of an image it reads may pass 32767.
inline constexpr ImageLimits kRecognitionLimits{150e6, 32767};
inline constexpr ImageLimits kCropLimits{150e6, 1e6};

bool within_limits(double width, double height, const ImageLimits& limits);

// "Image is too large to {purpose}: {path} is {width}x{height} pixels (at most 150 megapixels
// and 32767 pixels a side)": what the user can change, where "Could not open image" would call
// a sound file broken.
std::string too_large_text(std::string_view purpose, std::string_view path, int width, int height,
                           const ImageLimits& limits);

// The largest whole factor up to `wanted` by which a width by height image can be enlarged
// within the limits; 0 when even the image itself is beyond them.
int largest_scale_within(double width, double height, int wanted, const ImageLimits& limits);

}  // namespace pw::helpers
