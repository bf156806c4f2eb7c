/*
 * Pins the padded crop around a box and the clipping of a box to a 1000 by 1500 image. The crop
 * answers even for a box past the edge, with a width of 1, while clipping gives nothing there.
 */
#include "common/crop_rectangle.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CropRectangle, WorkedRectanglesOnA1000By1500Image) {
  // In the first row the padding is 300 * 0.22 = 66, so x is 100 - 66 = 34 and the width 300 + 2 *
  // 66 = 432. Small boxes get 40 a side: a size of 0 counts as 1, giving 1 + 80 = 81.
  const struct {
    double x, y, w, h, ratio;
    CropRect crop;
  } cases[] = {
      {100, 200, 300, 50, 0.22, {34, 134, 432, 182}},
      {10.5, 20.25, 30.2, 8, 0.22, {0, 0, 81, 69}},
      {100.5, 300, 10, 10, 0.22, {60, 260, 90, 90}},
      {900, 1400, 300, 300, 0.22, {834, 1334, 166, 166}},
      {100, 200, 0, 0, 0.22, {60, 160, 81, 81}},
      {100, 200, 300, 50, 0.5, {0, 50, 550, 350}},
      {100, 200, 300, 50, -1, {60, 160, 380, 130}},
      {100, 200, -5, -7, 0.22, {60, 160, 81, 81}},
      {2000, 300, 10, 10, 0.22, {1960, 260, 1, 90}},
      {100, 200, kNaN, 50, 0.22, {60, 160, 81, 130}},  // NaN width counts as 1
      {100, 200, 300, 50, kNaN, {60, 160, 380, 130}},  // NaN ratio counts as 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crop_rectangle(c.x, c.y, c.w, c.h, c.ratio, 1000, 1500), c.crop)
        << c.x << " " << c.y << " " << c.w << " " << c.h << " " << c.ratio;
  }
}

TEST(CropRectangle, NaNPositionStartsAtTheImageEdge) {
  const CropRect crop = crop_rectangle(kNaN, 200, 10, 10, 0.22, 1000, 1500);
  EXPECT_EQ(crop.x, 0);
  EXPECT_EQ(crop.w, 1000);
}

TEST(ClipToImage, KeepsThePartInsideOrNothing) {
  EXPECT_EQ(clip_to_image({834, 1334, 166, 166}, 1000, 1500), (BBox{834, 1334, 166, 166}));
  EXPECT_EQ(clip_to_image({990, 10, 50, 20}, 1000, 1500), (BBox{990, 10, 10, 20}));
  EXPECT_FALSE(clip_to_image({1960, 260, 1, 90}, 1000, 1500));
  EXPECT_FALSE(clip_to_image({std::numeric_limits<double>::infinity(), 0, 1, 1}, 1000, 1500));
}

}  // namespace
}  // namespace pw::helpers
