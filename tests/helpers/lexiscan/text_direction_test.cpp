#include "lexiscan/text_direction.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

// A profile of runs of ink `length` long parted by `gap` blank places, `count` times.
std::vector<int> runs(int count, int length, int gap) {
  std::vector<int> profile;
  for (int i = 0; i < count; ++i) {
    if (i > 0) profile.insert(profile.end(), std::size_t(gap), 0);
    profile.insert(profile.end(), std::size_t(length), 4);
  }
  return profile;
}

TEST(TextDirection, LinesSetFurtherApartThanTheirGlyphs) {
  struct Case {
    const char* what;
    std::vector<int> rows, columns;
    TextDirection expected;
  };
  const Case cases[] = {
      // Two lines of 30 px glyphs 12 px apart, glyphs 4 px apart within a line.
      {"two rows", runs(2, 30, 12), runs(6, 26, 4), TextDirection::Rows},
      // Three columns 14 px apart, glyphs 3 px apart down a column.
      {"three columns", runs(6, 27, 3), runs(3, 30, 14), TextDirection::Columns},
      {"one column", runs(6, 27, 3), runs(1, 30, 0), TextDirection::Unclear},
      {"one line", runs(1, 30, 0), runs(6, 26, 4), TextDirection::Unclear},
      {"gaps alike", runs(3, 30, 6), runs(3, 30, 5), TextDirection::Unclear},
      // Anti-aliased edges leave gaps of a pixel or two: no spacing to judge by.
      {"hairline gaps", runs(3, 30, 2), runs(3, 30, 1), TextDirection::Unclear},
  };
  for (const Case& c : cases) EXPECT_EQ(direction_of(c.rows, c.columns), c.expected) << c.what;
}

TEST(TextDirection, ATypicalGapOutweighsAStrayWideOne) {
  // Glyph gaps of 4 with one wide gap of 20 (a narrow punctuation mark) across two 12-apart lines.
  std::vector<int> columns = runs(5, 26, 4);
  columns.insert(columns.end(), 20, 0);
  columns.insert(columns.end(), 10, 4);
  EXPECT_EQ(direction_of(runs(2, 30, 12), columns), TextDirection::Rows);
}

}  // namespace
}  // namespace pw::helpers
