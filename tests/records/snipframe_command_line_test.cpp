/*
 * Checks the argument list for snipframe: two paths, four rectangle numbers and an optional
 * padding. The builder's output is parsed again and must give the same values.
 */
#include "records/snipframe_command_line.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pw {
namespace {

using ::testing::ElementsAre;

TEST(SnipframeCommandLine, TheBuiltArgumentsReadBack) {
  // A folder name that is not UTF-8 passes as its bytes.
  const std::filesystem::path crop = std::string("/t/\xff\xfe/crop.png");
  // The numbers are written in plain decimal form: 1e21 becomes a 1 with 21 zeros. The caller
  // passes no padding; the builder adds 0.22 as the seventh argument.
  const std::vector<std::string> args = snipframe_arguments("/p/page_001.png", crop, {14, 0.5, 1234.5625, 1e21});
  EXPECT_THAT(args, ElementsAre("/p/page_001.png", "/t/\xff\xfe/crop.png", "14", "0.5", "1234.5625",
                                "1000000000000000000000", "0.22"));
  const auto request = parse_snipframe_arguments(args);
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->output_path, "/t/\xff\xfe/crop.png");
  EXPECT_EQ(request->region.w, 1234.5625);
  EXPECT_EQ(request->region.h, 1e21);
  EXPECT_EQ(request->padding, 0.22);
}

TEST(SnipframeCommandLine, MissingOrBadArguments) {
  using Args = std::vector<std::string>;
  // Five arguments give the usage text, since all four rectangle numbers are required.
  EXPECT_EQ(parse_snipframe_arguments(Args{"in.png", "out.png", "1", "2", "3"}).error(), kSnipframeUsage);
  EXPECT_EQ(parse_snipframe_arguments(Args{"in.png", "out.png", "1", "2", "x", "4"}).error(), "Invalid crop rectangle");
  EXPECT_EQ(parse_snipframe_arguments(Args{"in.png", "out.png", "1", "2", "3", "4"})->padding, kDefaultCropPadding);
  // A padding that is not a number falls back to the default, whereas a bad rectangle number is an
  // error.
  EXPECT_EQ(parse_snipframe_arguments(Args{"in.png", "out.png", "1", "2", "3", "4", "wide"})->padding,
            kDefaultCropPadding);
  EXPECT_EQ(parse_snipframe_arguments(Args{"in.png", "out.png", "1", "2", "3", "4", "0.5", "extra"})->padding, 0.5);
}

}  // namespace
}  // namespace pw
