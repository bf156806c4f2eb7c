/*
 * Checks how lines read from a page are merged and ordered, mostly by box geometry. Overlap is the
 * shared area over the smaller box's area, and a second pass adds a line only where no line of the
 * first pass covers it. The line helper fixes the confidence, so the cases differ in text and box
 * alone.
 */
#include "lexiscan/line_merge.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

ReadLine line(const char* text, double left, double top, double width, double height) {
  return ReadLine{text, 0.9f, BBox{left, top, width, height}};
}

TEST(OverlapOfSmaller, ShareOfTheSmallerBox) {
  EXPECT_DOUBLE_EQ(overlap_of_smaller({0, 0, 100, 20}, {10, 5, 10, 10}), 1.0);
  // The boxes share x 90 to 100 over 20 px, so 200 of the smaller box's 400 px.
  EXPECT_DOUBLE_EQ(overlap_of_smaller({0, 0, 100, 20}, {90, 0, 20, 20}), 0.5);
  EXPECT_DOUBLE_EQ(overlap_of_smaller({0, 0, 100, 20}, {100, 0, 20, 20}), 0.0);
  // An empty box must give 0, not a division by zero.
  EXPECT_DOUBLE_EQ(overlap_of_smaller({0, 0, 0, 0}, {0, 0, 10, 10}), 0.0);
}

TEST(AddUnseenLines, AddsOnlyLinesNoKeptLineCovers) {
  std::vector<ReadLine> kept{line("WHERE DID YOU", 100, 100, 200, 20)};
  // The first extra lies wholly inside the kept line, a share of 1.0 against the limit of 0.5.
  add_unseen_lines(kept,
                   {line("WHERE DID", 105, 102, 120, 18), line("at dawn", 100, 300, 90, 20),
                    line("at dawn again", 100, 301, 90, 20)},
                   0.5);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].text, "at dawn");
  EXPECT_EQ(kept[2].text, "at dawn again");  // extras are only checked against the earlier pass
}

// Lines of one column come top to bottom; lines side by side (two columns in one crop) as they were.
TEST(InColumnOrder, OrdersTheLinesOfOneColumnTopToBottomButNotColumnsSideBySide) {
  const struct {
    std::vector<ReadLine> lines;
    std::vector<std::string> expected;
  } cases[] = {
      {{line("の番だ", 40, 60, 26, 120), line("僕", 42, 10, 24, 30)}, {"僕", "の番だ"}},
      {{line("海が", 100, 50, 26, 60), line("見える", 60, 10, 26, 90)}, {"海が", "見える"}},
      {{line("一", 40, 10, 26, 30)}, {"一"}},
  };
  for (const auto& c : cases) {
    std::vector<ReadLine> lines = c.lines;
    in_column_order(lines);
    std::vector<std::string> texts;
    for (const ReadLine& l : lines) texts.push_back(l.text);
    EXPECT_EQ(texts, c.expected);
  }
}

TEST(LettersAndDigits, CountsAlphabeticAndNumericCharacters) {
  EXPECT_EQ(letters_and_digits("\\\\ |"), 0u);
  EXPECT_EQ(letters_and_digits("N"), 1u);
  EXPECT_EQ(letters_and_digits("!? 42"), 2u);
  // Characters are counted, not UTF-8 bytes, and the Thai vowel signs count too.
  EXPECT_EQ(letters_and_digits("ありがとう"), 5u);
  EXPECT_EQ(letters_and_digits("สวัสดี"), 6u);
}

}  // namespace
}  // namespace pw::helpers
