#include "lexiscan/tile_blocks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pw::helpers {
namespace {

using ::testing::ElementsAre;

OcrBlock block(std::string text, double confidence, BBox box = {100, 100, 80, 20}) {
  return OcrBlock{"b001", std::move(text), confidence, box};
}

TEST(TextBlocksOnly, KeepsLettersOnTextAndDropsTextureReadAsText) {
  const std::vector<BBox> text_areas{{90, 95, 200, 40}};
  const std::vector<OcrBlock> blocks{
      block("Meet me at noon", 0.6),
      block("早く逃げろ！", 0.5),
      block("ok", 0.9),                                      // two letters, sure
      block("ll", 0.5),                                      // two letters, unsure: crossing strokes
      block("ンンン", 0.89, {600, 600, 60, 20}),             // letters, but on art the page reading left out
      block("// / Yj", 0.76),                                // more marks than letters
      block("ー", 0.88),                                     // no letter at all
      block("wee tal", 0.2),                                 // too unsure
      block("Bring the lantern", 0.9, {250, 100, 120, 20}),  // only a quarter of it on text
  };
  std::vector<std::string> kept;
  for (const OcrBlock& b : text_blocks_only(blocks, text_areas)) kept.push_back(b.text);
  EXPECT_THAT(kept, ElementsAre("Meet me at noon", "早く逃げろ！", "ok"));
  EXPECT_TRUE(text_blocks_only(blocks, {}).empty());
}

}  // namespace
}  // namespace pw::helpers
