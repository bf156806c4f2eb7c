/*
 * Pins down how merge_repair_blocks adds tile blocks to the blocks a page already has: which tiles
 * are dropped, how the rest are ordered, and what ids they get. Input is built with block and
 * tile, and the tests count on the merged list starting with the existing blocks, so the added
 * ones begin at index existing.size(). One table covers filters, duplicates and order, a second
 * covers numbering, and a last test compares values field by field.
 */
#include "pipeline/repair_blocks.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pw {
namespace {

// An ordered comparison with NaN is false, so a filter that rejects by asking whether a value is
// below its limit would let NaN through. The cases below expect a tile with NaN as confidence,
// width or height to be dropped, but one with NaN as y to be added.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

OcrBlock block(std::string id, std::string text, double confidence, BBox box) {
  return OcrBlock{.id = std::move(id), .text = std::move(text), .confidence = confidence, .bbox = box};
}
// A tile block that passes every filter, at (x, y), 20 x 10.
OcrBlock tile(std::string text, double x, double y, double confidence = 0.9) {
  return block("t", std::move(text), confidence, {x, y, 20, 10});
}

struct MergeCase {
  const char* name;
  std::vector<OcrBlock> existing;
  std::vector<OcrBlock> tiles;
  // "id text" of each added block, in order.
  std::vector<std::string> added;
};

// The second argument is the number of leading blocks to skip. Joining id and text lets one
// comparison check numbering, order and content.
std::vector<std::string> added_blocks(const RepairMerge& merge, std::size_t existing) {
  std::vector<std::string> out;
  for (std::size_t i = existing; i < merge.blocks.size(); ++i)
    out.push_back(merge.blocks[i].id + " " + merge.blocks[i].text);
  return out;
}

TEST(MergeRepairBlocks, Cases) {
  const OcrBlock page_box = block("b001", "Hello", 0.9, {0, 0, 100, 100});
  // Overlap is measured against the smaller box. A 10 x 10 tile at x 94.5 shares 5.5 x 10 = 55 of
  // its 100 units with page_box, which is 0.55 and a duplicate; at 94.6 it shares 54, or 0.54, and
  // is added.
  const MergeCase cases[] = {
      {"a tile covering exactly 0.55 of the smaller box is a duplicate",
       {page_box},
       {block("t", "ab", 0.9, {94.5, 0, 10, 10})},
       {}},
      {"slightly less than 0.55 is added", {page_box}, {block("t", "ab", 0.9, {94.6, 0, 10, 10})}, {"b002 ab"}},
      {"a large tile over a small existing box is a duplicate too",
       {block("b001", "x", 1, {10, 10, 5, 5})},
       {block("t", "big", 0.9, {0, 0, 300, 300})},
       {}},
      {"the lower limits pass", {}, {block("t", "ab", 0.25, {0, 0, 5, 5})}, {"b001 ab"}},
      {"below the limits, blanks and NaN fail",
       {},
       {block("t", "ab", 0.2499, {0, 0, 50, 50}), block("t", "ab", 0.9, {0, 100, 4.99, 50}),
        block("t", "ab", 0.9, {0, 200, 50, 4.99}), block("t", "  a \n", 0.9, {0, 300, 50, 50}),
        block("t", "!", 0.9, {0, 400, 50, 50}), block("t", "ab", kNaN, {0, 500, 50, 50}),
        block("t", "ab", 0.9, {0, 600, kNaN, 50}), block("t", "ab", 0.9, {0, 700, 50, kNaN})},
       {}},
      {"two CJK characters are long enough; the text stays untrimmed",
       {},
       {block("t", " 漢字 ", 0.9, {0, 0, 50, 50})},
       {"b001  漢字 "}},
      {"of two overlapping tiles the more confident wins",
       {},
       {tile("weak", 0, 0, 0.5), tile("strong", 1, 0, 0.8)},
       {"b001 strong"}},
      {"on equal confidence the earlier tile wins", {}, {tile("first", 1, 0), tile("second", 0, 0)}, {"b001 first"}},
      {"existing boxes of zero or negative size never make a duplicate",
       {block("b001", "x", 1, {0, 0, 0, 100}), block("b002", "y", 1, {0, 0, -50, -50})},
       {tile("ab", 0, 0)},
       {"b003 ab"}},
      {"reading order: y, then x",
       {},
       {tile("low", 0, 100), tile("right", 50, 10), tile("left", 0, 10)},
       {"b001 left", "b002 right", "b003 low"}},
      {"a NaN y leaves the order to x",
       {},
       {tile("second", 60, 10), block("t", "first", 0.9, {0, kNaN, 20, 10})},
       {"b001 first", "b002 second"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RepairMerge merge = merge_repair_blocks(c.existing, c.tiles);
    EXPECT_EQ(added_blocks(merge, c.existing.size()), c.added);
    EXPECT_EQ(merge.added, c.added.size());
  }
}

TEST(MergeRepairBlocks, NumbersOnFromTheLargestQualifyingId) {
  struct Case {
    std::vector<std::string> ids;
    std::string first_new;
  };
  // An id counts when it is a lower-case b, at most one plus sign, then digits alone whose value
  // fits 64 bits. New numbers are padded to three digits and grow beyond that, and one past the
  // largest 64-bit value must not wrap to 0.
  const Case cases[] = {
      {{"b001", "b012", "b005"}, "b013"},
      {{"b7", "x9"}, "b008"},
      {{"b+5", "b-9"}, "b006"},
      {{"b+12"}, "b013"},
      {{"b", "b+", "b++1", "B9", "b1a", "b 1", " b2", "x"}, "b001"},
      {{}, "b001"},
      {{"b999"}, "b1000"},
      {{"b3", "b18446744073709551616"}, "b004"},             // past 64 bits: not an id
      {{"b18446744073709551615"}, "b18446744073709551616"},  // the largest one still numbers on
      {{"b0000000000000000000000000000002"}, "b003"},        // leading zeros are fine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ids));
    std::vector<OcrBlock> existing;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      // Existing blocks start at y 1000, 100 apart, well clear of the tiles at y 0 and 50, so
      // neither tile is lost as a duplicate.
      existing.push_back(block(c.ids[i], "x", 1, {0, 1000.0 + 100.0 * static_cast<double>(i), 10, 10}));
    }
    const RepairMerge merge = merge_repair_blocks(existing, std::vector{tile("ab", 0, 0), tile("cd", 0, 50)});
    ASSERT_EQ(merge.added, 2u);
    EXPECT_EQ(merge.blocks[existing.size()].id, c.first_new);
  }
}

// The existing blocks would fail the tile filters (sizes 1 x 1 and 3 x 3, confidence 0.1 and 0.2)
// and are not in reading order, yet they stay as given. The tile's own id b001 gives way to b003,
// one above b002, as zz does not count.
TEST(MergeRepairBlocks, KeepsExistingBlocksAndTheTileValuesAsTheyAre) {
  const std::vector<OcrBlock> existing = {block("b002", " one ", 0.1, {500, 500, 1, 1}),
                                          block("zz", "two", 0.2, {0, 0, 3, 3})};
  const std::vector<OcrBlock> tiles = {block("b001", "Word\nwrap", 0.75, {10.5, 20.25, 30, 40})};
  const RepairMerge merge = merge_repair_blocks(existing, tiles);
  ASSERT_EQ(merge.blocks.size(), 3u);
  for (std::size_t i = 0; i < existing.size(); ++i) {
    EXPECT_EQ(merge.blocks[i].id, existing[i].id);
    EXPECT_EQ(merge.blocks[i].text, existing[i].text);
    EXPECT_EQ(merge.blocks[i].confidence, existing[i].confidence);
  }
  const OcrBlock& added = merge.blocks[2];
  EXPECT_EQ(added.id, "b003");
  EXPECT_EQ(added.text, "Word\nwrap");
  EXPECT_EQ(added.confidence, 0.75);
  EXPECT_EQ(added.bbox.x, 10.5);
  EXPECT_EQ(added.bbox.y, 20.25);
  EXPECT_EQ(added.bbox.w, 30);
  EXPECT_EQ(added.bbox.h, 40);
}

}  // namespace
}  // namespace pw
