#include "lexiscan/page_turn.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <leptonica/allheaders.h>

namespace pw::helpers {
namespace {

// Turns smaller than this do not move a glyph by a pixel over a column's length.
constexpr double kLeastTurn = 0.08;
// Pages are searched this far either way; scans and web copies are turned by less.
constexpr float kSearchDegrees = 3.0f;
// Leptonica's confidence (the best score over the worst) below which the estimate is noise;
// shrunk web pages score lower than Leptonica's own deskew asks (3) for the same clear turn.
constexpr float kLeastConfidence = 2.0f;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

}  // namespace

double straightening_turn(Pix* page) {
  const PixPtr gray(pixConvertTo8(page, 0));
  const PixPtr binary(gray ? pixThresholdToBinary(gray.get(), 128) : nullptr);
  if (!binary) return 0;
  l_float32 degrees = 0, confidence = 0;
  if (pixFindSkewSweepAndSearch(binary.get(), &degrees, &confidence, 2, 1, kSearchDegrees, 0.2f, 0.01f) != 0) return 0;
  if (confidence < kLeastConfidence || std::abs(degrees) < kLeastTurn || std::abs(degrees) >= kSearchDegrees) return 0;
  return degrees;
}

PixPtr turned_page(Pix* page, double degrees) {
  return PixPtr(
      pixRotate(page, static_cast<float>(degrees * kRadiansPerDegree), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
}

BBox box_before_turn(const BBox& box, double degrees, double width, double height) {
  // Undoing a clockwise turn is an anticlockwise one; with y downwards that is this matrix.
  const double c = std::cos(degrees * kRadiansPerDegree), s = std::sin(degrees * kRadiansPerDegree);
  const double cx = width / 2, cy = height / 2;
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const double x : {box.x, box.x + box.w}) {
    for (const double y : {box.y, box.y + box.h}) {
      const double px = cx + (x - cx) * c + (y - cy) * s;
      const double py = cy - (x - cx) * s + (y - cy) * c;
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
  }
  return BBox{left, top, right - left, bottom - top};
}

}  // namespace pw::helpers
