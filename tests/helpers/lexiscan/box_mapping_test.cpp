/*
 * Checks how recognizer boxes, given as fractions with the origin at the bottom left, become page
 * pixels with the origin at the top left. The mapping flips y, scales to the image read, divides
 * by the enlargement and adds the tile's offset; blocks_from_observations applies it to each
 * observation that has a candidate.
 */
#include "lexiscan/box_mapping.hpp"

#include <gtest/gtest.h>

#include "lexiscan/observations.hpp"

namespace pw::helpers {
namespace {

void expect_box(const BBox& box, double x, double y, double w, double h) {
  EXPECT_NEAR(box.x, x, 1e-9);
  EXPECT_NEAR(box.y, y, 1e-9);
  EXPECT_NEAR(box.w, w, 1e-9);
  EXPECT_NEAR(box.h, h, 1e-9);
}

TEST(MapToPage, WorkedTileMappings) {
  const NormalizedBox box{0.5, 0.5, 0.1, 0.1};
  // x is 0.5 * 2800 / 5 = 280; y is (1 - 0.5 - 0.1) * 2800 / 5 = 224, measured from the box's top
  // edge.
  expect_box(map_to_page(box, 2800, 2800, 0, 0, 5), 280, 224, 56, 56);
  expect_box(map_to_page(box, 2800, 2800, 440, 940, 5), 720, 1164, 56, 56);
}

TEST(MapToPage, WholeImageBoxAndBottomLeftOrigin) {
  expect_box(map_to_page({0, 0, 1, 1}, 1000, 1500), 0, 0, 1000, 1500);
  // A box at the bottom of the normalized space lies at the bottom of the page.
  expect_box(map_to_page({0.25, 0, 0.5, 0.1}, 1000, 1500), 250, 1350, 500, 150);
  // Negative extents count as their size.
  expect_box(map_to_page({0.25, 0, -0.5, -0.1}, 1000, 1500), 250, 1350, 500, 150);
}

TEST(MapToPage, PixelBoxesComeBackWhereTheyWere) {
  // Normalizing flips y and mapping flips it back, so only the division by 5 and the tile offset
  // remain.
  const NormalizedBox box = normalize_pixel_box({120, 340, 56, 30}, 2800, 3100);
  expect_box(map_to_page(box, 2800, 3100, 440, 940, 5), 120.0 / 5 + 440, 340.0 / 5 + 940, 56.0 / 5, 30.0 / 5);
}

TEST(BlocksFromObservations, SkipsObservationsWithoutCandidateKeepingPositions) {
  const std::vector<Observation> observations{
      {Candidate{"one", 0.95f}, {0, 0, 1, 1}},
      {std::nullopt, {0, 0, 1, 1}},
      {Candidate{"three", 0.5f}, {0.5, 0.5, 0.1, 0.1}},
  };
  const auto blocks = blocks_from_observations(observations, 2800, 2800, 440, 940, 5);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].id, "b001");
  // Numbered by place among the observations, so the skipped second one leaves a gap.
  EXPECT_EQ(blocks[1].id, "b003");
  EXPECT_EQ(blocks[1].text, "three");
  EXPECT_EQ(blocks[0].confidence, static_cast<double>(0.95f));  // widened, not rounded to 0.95
  expect_box(blocks[1].bbox, 720, 1164, 56, 56);
}

}  // namespace
}  // namespace pw::helpers
