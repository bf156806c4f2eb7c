/*
 * Checks the division of an image into overlapping tiles, listed row by row from the left. Each
 * cell of an even grid is widened by the overlap on every side and then clipped to the image, so
 * inner tiles are larger than those at the edges.
 */
#include "lexiscan/tile_grid.hpp"

#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

TEST(MakeTiles, WorkedGrids) {
  // Rows are 500 px high: the middle one runs from 500 - 60 = 440 to 1000 + 60 = 1060, hence 620.
  EXPECT_EQ(makeTiles(1000, 1500, 2, 3, 60), (std::vector<Tile>{{0, 0, 560, 560},
                                                                {440, 0, 560, 560},
                                                                {0, 440, 560, 620},
                                                                {440, 440, 560, 620},
                                                                {0, 940, 560, 560},
                                                                {440, 940, 560, 560}}));
  // Uneven cells round outwards: the middle row, 333.3 to 666.7, becomes 333 to 667, then 273 to
  // 727 with the overlap.
  EXPECT_EQ(makeTiles(999, 1000, 2, 3, 60), (std::vector<Tile>{{0, 0, 560, 394},
                                                               {439, 0, 560, 394},
                                                               {0, 273, 560, 454},
                                                               {439, 273, 560, 454},
                                                               {0, 606, 560, 394},
                                                               {439, 606, 560, 394}}));
}

TEST(MakeTiles, SmallImageGivesTheWholeImageSixTimes) {
  EXPECT_EQ(makeTiles(100, 90, 2, 3, 60), std::vector<Tile>(6, Tile{0, 0, 100, 90}));
}

TEST(MakeTiles, NoRowsOrColumnsGiveNoTiles) {
  EXPECT_TRUE(makeTiles(1000, 1500, 0, 3, 60).empty());
  EXPECT_TRUE(makeTiles(1000, 1500, 2, 0, 60).empty());
}

TEST(MakeTiles, NeighboursOverlapByAtLeastTwiceTheOverlap) {
  const auto tiles = makeTiles(1237, 1919, 2, 3, 60);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    // With two columns, an even index is a left tile and i + 2 the tile below.
    if (i % 2 == 0) {
      EXPECT_GE(tiles[i].x + tiles[i].w - tiles[i + 1].x, 120);
    }
    if (i + 2 < tiles.size()) {
      EXPECT_GE(tiles[i].y + tiles[i].h - tiles[i + 2].y, 120);
    }
  }
}

}  // namespace
}  // namespace pw::helpers
