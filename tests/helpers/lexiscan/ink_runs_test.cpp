#include "lexiscan/ink_runs.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

TEST(InkRuns, GapsNarrowerThanTheLeastAreBridged) {
  const std::vector<int> profile{0, 3, 4, 0, 5, 0, 0, 0, 2, 2, 0};
  EXPECT_EQ(ink_runs(profile, 1), (std::vector<Span>{{1, 3}, {4, 5}, {8, 10}}));
  EXPECT_EQ(ink_runs(profile, 2), (std::vector<Span>{{1, 5}, {8, 10}}));
  EXPECT_EQ(ink_runs(profile, 4), (std::vector<Span>{{1, 10}}));
  EXPECT_TRUE(ink_runs({0, 0, 0}, 2).empty());
  EXPECT_EQ(ink_runs({1, 1}, 3), (std::vector<Span>{{0, 2}}));
}

TEST(ColumnRuns, AMarkBesideAColumnJoinsTheNearerColumn) {
  // Three columns 20 wide; a 4-wide mark (ruby, a stray dot) 3 right of the middle one.
  std::vector<int> profile(100, 0);
  for (auto [begin, end] : {std::pair{0, 20}, {35, 55}, {58, 62}, {80, 100}}) {
    for (int x = begin; x < end; ++x) profile[std::size_t(x)] = 5;
  }
  EXPECT_EQ(column_runs(profile, 2), (std::vector<Span>{{0, 20}, {35, 62}, {80, 100}}));
  // Lone narrow runs stay when nothing wider is there.
  EXPECT_EQ(column_runs({1, 0, 0, 1}, 2), (std::vector<Span>{{0, 1}, {3, 4}}));
}

TEST(SplitWideRuns, ARunWiderThanAColumnIsCutAtItsEmptiestMiddlePlace) {
  // Two columns 10 wide joined by specks (counts of 1) between x = 10 and 14.
  std::vector<int> profile(24, 1);
  for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) profile[std::size_t(x)] = 6;
  profile[12] = 0;
  EXPECT_EQ(split_wide_runs({{0, 24}}, profile, 15), (std::vector<Span>{{0, 12}, {13, 24}}));
  // Runs no wider than a column stay as they are; three joined columns come apart twice.
  EXPECT_EQ(split_wide_runs({{0, 10}, {14, 24}}, profile, 15), (std::vector<Span>{{0, 10}, {14, 24}}));
  std::vector<int> three(30, 5);
  three[9] = three[19] = 1;
  const auto parts = split_wide_runs({{0, 30}}, three, 12);
  EXPECT_EQ(parts.size(), 3u);
  for (const Span& part : parts) EXPECT_LE(part.length(), 12);
}

TEST(SplitPartedRuns, TwoColumnsCloseSideBySideComeApartAtTheHaloBetweenThem) {
  // Two columns 18 wide (counts of 20) parted by a halo place (count 2) in a 37-wide run.
  std::vector<int> profile(37, 20);
  profile[18] = 2;
  EXPECT_EQ(split_parted_runs({{0, 37}}, profile, 30, 0.25), (std::vector<Span>{{0, 18}, {19, 37}}));
  // No cut: a run no wider than `wide`, a dip that is no halo (a gap inside a glyph), and faint
  // texture (counts of 4) beside a column, which the dip does not part from it as a column.
  EXPECT_EQ(split_parted_runs({{0, 37}}, profile, 40, 0.25), (std::vector<Span>{{0, 37}}));
  profile[18] = 8;
  EXPECT_EQ(split_parted_runs({{0, 37}}, profile, 30, 0.25), (std::vector<Span>{{0, 37}}));
  for (int x = 0; x < 18; ++x) profile[std::size_t(x)] = 4;
  profile[18] = 2;
  EXPECT_EQ(split_parted_runs({{0, 37}}, profile, 30, 0.25), (std::vector<Span>{{0, 37}}));
}

TEST(CutTextureBesideColumns, AStripPartedByAHaloIsCutOffAColumnTooWide) {
  // Columns are 22 wide. A 10-wide strip of dense hatching bits, a halo (count 2), then a 22-wide
  // column whose emptiest place (count 1) lies inside its glyphs.
  std::vector<int> profile(33, 8);
  profile[10] = 2;
  profile[16] = 1;
  EXPECT_EQ(cut_texture_beside_columns({{0, 33}}, profile, 22), (std::vector<Span>{{0, 10}, {11, 33}}));
  // The strip may lie on either side.
  std::vector<int> mirrored(profile.rbegin(), profile.rend());
  EXPECT_EQ(cut_texture_beside_columns({{0, 33}}, mirrored, 22), (std::vector<Span>{{0, 22}, {23, 33}}));
  // No cut: runs as wide as a column, and a wide run with no halo near an end (a wide glyph).
  EXPECT_EQ(cut_texture_beside_columns({{0, 10}, {11, 33}}, profile, 22), (std::vector<Span>{{0, 10}, {11, 33}}));
  profile[10] = 6;
  EXPECT_EQ(cut_texture_beside_columns({{0, 33}}, profile, 22), (std::vector<Span>{{0, 33}}));
}

TEST(WithoutFaintInk, TextureBetweenColumnsPartsThemAndTheirEdgesComeBack) {
  // Two columns 20 wide (counts of 30, their outer edges 4) joined by a 10-wide strip of
  // texture (counts of 5): one run, which the faint strip no longer joins.
  std::vector<int> profile(50, 30);
  for (int x = 20; x < 30; ++x) profile[std::size_t(x)] = 5;
  profile[0] = profile[49] = 4;
  EXPECT_EQ(ink_runs(profile, 3), (std::vector<Span>{{0, 50}}));
  const std::vector<Span> runs = ink_runs(without_faint_ink(profile, 3, 0.2), 3);
  EXPECT_EQ(runs, (std::vector<Span>{{1, 20}, {30, 49}}));
  // Widened again over the ink around them, short of each other.
  EXPECT_EQ(widened_over_ink(runs, profile, 3), (std::vector<Span>{{0, 23}, {27, 50}}));
  EXPECT_EQ(widened_over_ink({{1, 18}, {21, 49}}, profile, 3), (std::vector<Span>{{0, 21}, {21, 50}}));
  // A short column (counts of 6) parted by a gap from a long one keeps its ink.
  std::vector<int> short_beside_long(45, 0);
  for (int x = 0; x < 20; ++x) short_beside_long[std::size_t(x)] = 50;
  for (int x = 25; x < 45; ++x) short_beside_long[std::size_t(x)] = 6;
  EXPECT_EQ(without_faint_ink(short_beside_long, 3, 0.2), short_beside_long);
}

TEST(LoneLineCore, IsTheDenseBandOfOneLineAmongTexture) {
  // Bits of hatching above (counts of 20 to 40, one row of 45) and a blob below (counts of 30)
  // a line whose letters count 80 to 100 in its middle rows and 15 at its ascenders.
  std::vector<int> profile(60, 0);
  for (int y = 0; y < 20; ++y) profile[std::size_t(y)] = 20 + y;
  profile[10] = 45;
  for (int y = 20; y < 25; ++y) profile[std::size_t(y)] = 15;
  for (int y = 25; y < 40; ++y) profile[std::size_t(y)] = 80 + y % 3 * 10;
  for (int y = 40; y < 55; ++y) profile[std::size_t(y)] = 30;
  EXPECT_EQ(lone_line_core(profile, 0.5), (Span{25, 40}));
  // Two lines as dense as each other: no lone line.
  std::vector<int> two_lines = profile;
  for (int y = 45; y < 55; ++y) two_lines[std::size_t(y)] = 90;
  EXPECT_EQ(lone_line_core(two_lines, 0.5), std::nullopt);
  EXPECT_EQ(lone_line_core(std::vector<int>(10, 0), 0.5), std::nullopt);
}

}  // namespace
}  // namespace pw::helpers
