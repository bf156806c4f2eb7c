/*
 * Checks how page_text pairs OCR blocks with translations, scales their boxes to image pixels and
 * merges neighbours into groups, and how join_translations builds a group's text. Undrawn blocks
 * keep their place in `blocks`, so the indices held by each group stay valid and the tests can
 * compare whole groupings as index lists. The small builders below fix the page and image at the
 * same size, which lets a test write its boxes directly in pixels.
 */
#include "inkpress/page_text.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "support/inkpress_fixture.hpp"

namespace pw::inkpress {
namespace {

using testing::translation_payload;

OcrBlock block(std::string id, std::string text, double x, double y, double w, double h) {
  return {std::move(id), std::move(text), 1.0, {x, y, w, h}};
}

// The OCR page and the image are both 1000 by 1500, so the scale is 1 and a block at x = 100 stays
// at pixel 100.
PageText text_of(const std::vector<OcrBlock>& blocks, const testing::Translations& translations,
                 const RenderOptions& options = {}) {
  return page_text(OcrPayload{1000.0, 1500.0, blocks}, translation_payload(translations), options, 1000, 1500);
}

// Gives indices into `blocks`, not block ids. Comparing the result checks the order of the groups
// and of the members within them as well.
std::vector<std::vector<std::size_t>> members(const PageText& text) {
  std::vector<std::vector<std::size_t>> out;
  for (const auto& group : text.groups) out.push_back(group.members);
  return out;
}

TEST(PageText, DrawsBlocksWithTextATranslationAndABoxOnThePage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One reason to be left out per block: b002 has blank source text, b003 a blank translation,
  // b004 no translation, b005 zero height, b006 starts at x = 2000 on a page 1000 wide, and b007
  // has a NaN width. The blocks lie far apart so that grouping does not blur the result.
  const PageText text = text_of({block("b001", "Hi", 10, 10, 50, 20), block("b002", " \n ", 10, 300, 50, 20),
                                 block("b003", "Blank", 10, 600, 50, 20), block("b004", "None", 10, 900, 50, 20),
                                 block("b005", "Flat", 500, 10, 50, 0), block("b006", "Off", 2000, 10, 50, 20),
                                 block("b007", "Nan", 500, 300, nan, 20), block("b008", "Twice", 500, 600, 50, 20)},
                                {{"b001", " Hello "},
                                 {"b002", "x"},
                                 {"b003", " "},
                                 {"b005", "x"},
                                 {"b006", "x"},
                                 {"b007", "x"},
                                 {"b008", "first"},
                                 {"b008", "second"},
                                 {"b008", "  "}});
  std::vector<bool> drawn;
  for (const auto& b : text.blocks) drawn.push_back(b.drawn());
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, false, false, false, false, true}));
  EXPECT_EQ(text.blocks[0].translation, "Hello");
  // With several entries for one id the last one that is not blank wins: "second" replaces
  // "first", and the trailing "  " does not replace "second".
  EXPECT_EQ(text.blocks[7].translation, "second");
  EXPECT_EQ(members(text), (std::vector<std::vector<std::size_t>>{{0}, {7}}));
}

TEST(PageText, StackedLinesOfOneBubbleAreOneGroupInOcrOrder) {
  const std::vector<OcrBlock> blocks{block("b001", "WHERE DID", 100, 100, 80, 20),
                                     block("b002", "YOU GO?", 105, 125, 70, 20),
                                     block("b003", "Far away", 600, 900, 90, 20)};
  // The translations come in another order than the blocks; the joined text must still follow the
  // blocks.
  const testing::Translations translations{{"b002", "tu es allé ?"}, {"b001", "Où"}, {"b003", "Loin"}};
  const PageText grouped = text_of(blocks, translations);
  ASSERT_EQ(members(grouped), (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));
  EXPECT_EQ(grouped.groups[0].text, "Où tu es allé ?");
  // The union of both boxes: x from 100 to 180, and y from 100 to 145, where the second line ends
  // (125 + 20), hence 80 by 45.
  EXPECT_EQ(grouped.groups[0].box, (PixelRect{100, 100, 80, 45}));

  RenderOptions off;
  off.group_blocks = false;
  EXPECT_EQ(members(text_of(blocks, translations, off)), (std::vector<std::vector<std::size_t>>{{0}, {1}, {2}}));
}

TEST(PageText, GroupingStrengthDecidesHowFarBlocksMerge) {
  // Vertical gaps of 30 and 45 against the limits 21.6 (conservative), 36 (balanced), 54 (aggressive).
  const std::vector<OcrBlock> blocks{block("b001", "A", 100, 100, 80, 20), block("b002", "B", 100, 150, 80, 20),
                                     block("b003", "C", 100, 215, 80, 20)};
  const testing::Translations translations{{"b001", "a"}, {"b002", "b"}, {"b003", "c"}};
  // The gap of 30 exceeds 21.6, so nothing merges and three groups remain; 36 admits the 30 but
  // not the 45, leaving two; 54 admits both, leaving one.
  const std::pair<GroupingStrength, std::size_t> cases[] = {
      {GroupingStrength::Conservative, 3}, {GroupingStrength::Balanced, 2}, {GroupingStrength::Aggressive, 1}};
  for (const auto& [strength, count] : cases) {
    RenderOptions options;
    options.grouping = strength;
    EXPECT_EQ(text_of(blocks, translations, options).groups.size(), count) << int(strength);
  }
}

TEST(PageText, LinesFurtherApartThanTheirThicknessAllowsAreSeparateGroups) {
  // Within the stacked-lines limit of 1.8 box heights, but a column's height is its length.
  const testing::Translations translations{{"b001", "a"}, {"b002", "b"}, {"b003", "c"}, {"b004", "d"}};
  // Each pair of columns is 10 pixels apart sideways and joins. The pairs are 300 apart
  // vertically, which is below 1.8 * 200 = 360, so the height limit alone would merge them; the
  // column width of 30 has to keep them apart.
  const std::vector<OcrBlock> stacked_bubbles{
      block("b001", "A", 400, 600, 30, 200), block("b002", "B", 360, 600, 30, 200),
      block("b003", "C", 390, 1100, 30, 200), block("b004", "D", 350, 1100, 30, 200)};
  EXPECT_EQ(members(text_of(stacked_bubbles, translations)), (std::vector<std::vector<std::size_t>>{{0, 1}, {2, 3}}));
  // The caption starts 112 below the first column, within 1.8 * 135 = 243 but far beyond the
  // thickness of either the columns (28) or the caption (18).
  const std::vector<OcrBlock> box_over_caption{block("b001", "A", 716, 165, 28, 135),
                                               block("b002", "B", 753, 165, 28, 134),
                                               block("b003", "C", 677, 412, 247, 18)};
  EXPECT_EQ(members(text_of(box_over_caption, translations)), (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));
}

TEST(PageText, ABlockLeftUntranslatedSplitsItsGroup) {
  // The outer two blocks are 30 apart, a gap that balanced grouping bridges above. The
  // untranslated block between them still has to keep them separate, as its original words stay on
  // the page there.
  const PageText text = text_of({block("b001", "one", 100, 100, 80, 20), block("b002", "two", 100, 125, 80, 20),
                                 block("b003", "three", 100, 150, 80, 20)},
                                {{"b001", "un"}, {"b003", "trois"}});
  EXPECT_EQ(members(text), (std::vector<std::vector<std::size_t>>{{0}, {2}}));
  EXPECT_FALSE(text.blocks[1].drawn());
}

TEST(PageText, BoxesFollowTheImageWhenTheOcrFileNamesAnotherSize) {
  // The image is twice the size named by the OCR file in both directions, so every value of the
  // box doubles.
  const PageText text = page_text(OcrPayload{500.0, 750.0, {block("b001", "Hi", 10, 20, 30, 40)}},
                                  translation_payload({{"b001", "Salut"}}), {}, 1000, 1500);
  EXPECT_EQ(text.blocks[0].box, (PixelRect{20, 40, 60, 80}));
  // Without a size in the OCR file the box is taken as image pixels already.
  const PageText unsized = page_text(OcrPayload{std::nullopt, std::nullopt, {block("b001", "Hi", 10, 20, 30, 40)}},
                                     translation_payload({{"b001", "Salut"}}), {}, 1000, 1500);
  EXPECT_EQ(unsized.blocks[0].box, (PixelRect{10, 20, 30, 40}));
}

TEST(JoinTranslations, SpacesBetweenPartsButNotBetweenCjkCharacters) {
  // The space is dropped only where both sides of the join are CJK, and the full-width comma
  // counts as such. One Latin side keeps it, and so does Thai. An empty part adds neither text nor
  // a space.
  const std::pair<std::vector<std::string>, std::string> cases[] = {{{"Hello", "there"}, "Hello there"},
                                                                    {{"こんにちは", "世界"}, "こんにちは世界"},
                                                                    {{"待って、", "ください"}, "待って、ください"},
                                                                    {{"Hi", "世界"}, "Hi 世界"},
                                                                    {{"สวัสดี", "ครับ"}, "สวัสดี ครับ"},
                                                                    {{"", "x"}, "x"}};
  for (const auto& [parts, joined] : cases) EXPECT_EQ(join_translations(parts), joined);
}

}  // namespace
}  // namespace pw::inkpress
