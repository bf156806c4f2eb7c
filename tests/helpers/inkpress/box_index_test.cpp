/*
 * Compares the box index and the text mask with plain brute-force answers over the same scattered
 * boxes. The boxes come from a fixed seed, so a failure repeats from run to run.
 */
#include "inkpress/box_index.hpp"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

// Boxes may start up to 50 pixels outside the page and reach past its far edges. Numbers go up in
// twos, so a number differs from its position in the list and a mix-up of the two shows.
std::vector<BoxIndex::Entry> strewn_boxes(int count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-50, 1000), y(-50, 1500), side(1, 260);
  std::vector<BoxIndex::Entry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({std::size_t(i) * 2, {x(random), y(random), side(random), side(random)}});
  entries.push_back({9999, {0, 0, 1000, 1500}});  // the whole page
  return entries;
}

// Sorting makes the order of the answer irrelevant, but repeats stay, so a box reported twice
// fails the comparison.
std::vector<std::size_t> numbers(const std::vector<BoxIndex::Entry>& entries) {
  std::vector<std::size_t> out;
  for (const auto& entry : entries) out.push_back(entry.number);
  std::ranges::sort(out);
  return out;
}

TEST(BoxIndex, FindsEveryBoxMeetingAnAreaOnceAsACheckOfEachWould) {
  const auto entries = strewn_boxes(400);
  const BoxIndex index(1000, 1500, entries);
  // Must stay sorted for the binary search below. 9999 is the whole-page box, which would
  // otherwise meet nearly all of these areas.
  const std::vector<std::size_t> except{4, 10, 9999};
  for (const PixelRect& area : {PixelRect{0, 0, 1000, 1500}, PixelRect{300, 400, 1, 1}, PixelRect{-80, -80, 100, 90},
                                PixelRect{-40, 300, 45, 60}, PixelRect{640, 1280, 500, 400},
                                PixelRect{5000, 5000, 10, 10}, PixelRect{63, 63, 2, 2}}) {
    std::vector<BoxIndex::Entry> expected;
    for (const auto& entry : entries) {
      if (!intersected(entry.box, area).empty() && !std::ranges::binary_search(except, entry.number)) {
        expected.push_back(entry);
      }
    }
    EXPECT_EQ(numbers(index.meeting(area, except)), numbers(expected)) << area.x << "," << area.y;
  }
}

TEST(TextMask, CoveredMarksThePixelsOfOverlappingRectanglesWithinTheWindow) {
  const PixelRect window{100, 200, 300, 250};
  std::vector<PixelRect> rects;
  for (const auto& entry : strewn_boxes(60)) rects.push_back(entry.box);
  rects.push_back(rects.front());  // the same rectangle twice
  cv::Mat1b expected(window.h, window.w, std::uint8_t(0));
  for (const PixelRect& r : rects) {
    // Clip first, then shift by the window's origin: a box at x 150 starts in mask column 50.
    const PixelRect both = intersected(r, window);
    if (!both.empty()) expected(cv::Rect(both.x - window.x, both.y - window.y, both.w, both.h)).setTo(255);
  }
  EXPECT_EQ(cv::countNonZero(covered(window, rects) != expected), 0);
  EXPECT_EQ(cv::countNonZero(covered(window, {})), 0);
}

}  // namespace
}  // namespace pw::inkpress
