/*
 * Pins which image sizes recognition accepts and the whole factor by which a tile may be enlarged
 * within those same limits, where 0 means that it does not fit even unscaled.
 */
#include "common/image_limits.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

TEST(ImageLimits, RecognitionRefusesHugeImagesAndLongSides) {
  EXPECT_TRUE(within_limits(1000, 1500, kRecognitionLimits));
  EXPECT_TRUE(within_limits(32767, 4000, kRecognitionLimits));
  EXPECT_FALSE(within_limits(32768, 10, kRecognitionLimits));
  EXPECT_FALSE(within_limits(20000, 20000, kRecognitionLimits));
  EXPECT_FALSE(within_limits(0, 10, kRecognitionLimits));
}

TEST(ImageLimits, TilesAreEnlargedByTheLargestFactorThatFits) {
  // The 5 passed below is a cap: 560x620 would also fit at 6. For 3000x3000, 4 gives 144
  // megapixels and 5 gives 225.
  const struct {
    double width, height;
    int factor;
  } cases[] = {
      {560, 620, 5},   {7000, 100, 4},  // 5 times would pass 32767 pixels
      {3000, 3000, 4},                  // 5 times would pass 150 megapixels
      {9000, 9000, 1}, {40000, 10, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(largest_scale_within(c.width, c.height, 5, kRecognitionLimits), c.factor) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace pw::helpers
