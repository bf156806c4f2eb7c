/*
 * Checks that the argument list built for lexiscan reads back as the same request, and that a
 * shorter list is completed with defaults.
 */
#include "records/lexiscan_command_line.hpp"

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(LexiscanCommandLine, TheBuiltArgumentsReadBackAndMissingOnesTakeTheDefaults) {
  const std::vector<std::string> args =
      lexiscan_arguments("/ch/src/page_001.png", "/ch/ocr/page_001.json", kTiledOcrMode, "ko-KR,en-US,ja-JP");
  EXPECT_EQ(args, (std::vector<std::string>{"/ch/src/page_001.png", "/ch/ocr/page_001.json", "tile_2x3_up5",
                                            "ko-KR,en-US,ja-JP"}));
  const auto request = parse_lexiscan_arguments(args);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->image_path, "/ch/src/page_001.png");
  EXPECT_EQ(request->output_path, "/ch/ocr/page_001.json");
  EXPECT_EQ(request->mode, "tile_2x3_up5");
  EXPECT_EQ(request->language_profile, "ko-KR,en-US,ja-JP");

  // The two paths are the minimum. Mode and language profile are optional and come third and
  // fourth.
  const std::vector<std::string> two{"in.png", "out.json"};
  EXPECT_EQ(parse_lexiscan_arguments(two)->mode, "default");
  EXPECT_EQ(parse_lexiscan_arguments(two)->language_profile, "en-US,ja-JP");
  // Arguments after the fourth are ignored and do not cause an error.
  const std::vector<std::string> five{"in.png", "out.json", "TILE_2X3_UP5", "ja-JP", "ignored"};
  EXPECT_EQ(parse_lexiscan_arguments(five)->language_profile, "ja-JP");
  // One path is not enough, so the parse fails instead of guessing an output path.
  EXPECT_FALSE(parse_lexiscan_arguments(std::vector<std::string>{"in.png"}));
}

}  // namespace
}  // namespace pw
