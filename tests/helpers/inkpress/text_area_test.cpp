/*
 * Checks the range of type sizes chosen for a page and the rectangle that text is then set in. The
 * sizes follow from the settings, a scale and the page's dimensions; the rectangle starts from the
 * line's own box and depends on the fit mode, a bubble's area if there is one, and the other text
 * nearby. The cases share no state.
 */
#include "inkpress/text_area.hpp"

#include <gtest/gtest.h>

namespace pw::inkpress {
namespace {

TEST(FontSizes, SettingsSizesTimesScaleGrowWithLargePagesAndFitMode) {
  RenderOptions options;
  const SizeRange balanced = font_sizes(options, 1000, 1500);
  EXPECT_DOUBLE_EQ(balanced.least, 14 * 0.86);
  EXPECT_DOUBLE_EQ(balanced.most, 34 * 0.86);
  EXPECT_DOUBLE_EQ(balanced.smallest, 14 * 0.86 * 0.6);

  // 2400 / 1200 and 3400 / 1700 are both 2, so the sizes double. The 800 x 12000 strip is seven
  // times as tall but narrower, and height alone must not enlarge its text.
  const SizeRange doubled = font_sizes(options, 2400, 3400);  // twice the reference page each way
  EXPECT_DOUBLE_EQ(doubled.least, 2 * balanced.least);
  EXPECT_DOUBLE_EQ(font_sizes(options, 800, 12000).least, balanced.least) << "a narrow long strip keeps the sizes";

  options.fit = FitMode::Readable;
  EXPECT_GT(font_sizes(options, 1000, 1500).least, balanced.least);
  // By the formula above, 8 * 0.86 * 0.6 is about 4.1, so the floor of 6 takes over.
  options.min_font_size = 8;
  EXPECT_DOUBLE_EQ(font_sizes(options, 1000, 1500).smallest, 6) << "never below 6 px";
}

TEST(TextArea, StrictKeepsTheBoxOthersGrowItOnThePage) {
  const PixelRect line{400, 500, 200, 30};
  EXPECT_EQ(text_area(line, std::nullopt, FitMode::Strict, 1000, 1500, {}), line);
  const PixelRect balanced = text_area(line, std::nullopt, FitMode::Balanced, 1000, 1500, {});
  const PixelRect readable = text_area(line, std::nullopt, FitMode::Readable, 1000, 1500, {});
  EXPECT_TRUE(contains(balanced, line));
  EXPECT_GT(balanced.area(), line.area());
  EXPECT_TRUE(contains(readable, balanced));
  EXPECT_GT(readable.area(), balanced.area());
  // Growth goes out evenly on both sides; one pixel is left for rounding.
  EXPECT_NEAR(balanced.centre_x(), line.centre_x(), 1);
  EXPECT_NEAR(balanced.centre_y(), line.centre_y(), 1);

  const PixelRect at_edge{0, 0, 200, 30};
  EXPECT_TRUE(contains({0, 0, 1000, 1500}, text_area(at_edge, std::nullopt, FitMode::Readable, 1000, 1500, {})));
}

TEST(TextArea, ANarrowColumnWidensToTakeAShortLine) {
  const PixelRect column{500, 300, 34, 200};  // a vertical Japanese column
  const PixelRect area = text_area(column, std::nullopt, FitMode::Balanced, 1000, 1500, {});
  EXPECT_GE(area.w, 2 * column.w);
}

TEST(TextArea, GrowthThatWouldCoverOtherTextIsDropped) {
  const PixelRect line{400, 500, 200, 30};
  // The neighbour starts 20 px right of the line's end at x = 600. The area falls back to the line
  // itself rather than being trimmed to that gap.
  const PixelRect neighbour{620, 500, 100, 30};
  EXPECT_EQ(text_area(line, std::nullopt, FitMode::Readable, 1000, 1500, std::vector{neighbour}), line);
}

TEST(TextArea, ABubbleGivesItsTextAreaUnlessTheTextTookMore) {
  const PixelRect line{400, 500, 200, 30};
  const PixelRect bubble_area{350, 450, 300, 150};
  for (FitMode fit : {FitMode::Strict, FitMode::Balanced, FitMode::Readable}) {
    EXPECT_EQ(text_area(line, bubble_area, fit, 1000, 1500, {}), bubble_area);
  }
  // This bubble area lies wholly inside the line's box, so the larger box wins.
  EXPECT_EQ(text_area(line, PixelRect{450, 505, 100, 20}, FitMode::Balanced, 1000, 1500, {}), line);
}

}  // namespace
}  // namespace pw::inkpress
