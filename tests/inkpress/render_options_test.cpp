/*
 * Checks how the renderer's sixteen positional arguments become a job with paths and options, and
 * which bad values are refused, replaced or clamped. Tests start from one valid argument list and
 * change single positions, so a failure points at the argument that was changed. Text that is not
 * a number and positive sizes too small to see give an error, while unknown words and sizes of
 * zero or less fall back to usable values. Colours are also tested directly through
 * parse_colour().
 */
#include "inkpress/render_options.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace pw::inkpress {
namespace {

// The position is the meaning: 4 to 7 and 14 are numbers, 8 to 10, 12 and 13 are words, and 15 is
// the outline colour.
constexpr std::array<std::string_view, kArgumentCount> kSettingsDefaults = {
    "in.png", "ocr.json", "tr.json", "out.png", "14",           "34", "0.86", "0.92",
    "bold",   "true",     "balanced", "",       "balanced", "text_inpaint", "20", "#ffffff"};

// Replaces the given positions in a copy of the defaults. Indexes are not checked, so they must
// stay below 16, and the views must outlive the returned list.
std::vector<std::string_view> arguments(const std::map<std::size_t, std::string_view>& changes = {}) {
  std::vector<std::string_view> args(kSettingsDefaults.begin(), kSettingsDefaults.end());
  for (const auto& [index, value] : changes) args[index] = value;
  return args;
}

TEST(RenderArguments, ReadsTheSixteenArgumentsInOrder) {
  // Each changed value differs from its default, so an argument read from the wrong position or
  // ignored would show up below.
  const auto job = parse_render_arguments(arguments({{11, "ov.png"}, {8, "semibold"}, {9, "false"},
                                                     {10, "aggressive"}, {12, "strict"}, {13, "bubble_clean"},
                                                     {4, "12.5"}, {14, "0"}, {15, "#1A2b3C"}}));
  ASSERT_TRUE(job) << job.error();
  EXPECT_EQ(job->source, "in.png");
  EXPECT_EQ(job->ocr_json, "ocr.json");
  EXPECT_EQ(job->translation_json, "tr.json");
  EXPECT_EQ(job->output, "out.png");
  EXPECT_EQ(job->overlay, "ov.png");
  const RenderOptions& o = job->options;
  EXPECT_EQ(o.min_font_size, 12.5);
  EXPECT_EQ(o.max_font_size, 34);
  EXPECT_EQ(o.font_scale, 0.86);
  EXPECT_EQ(o.line_spacing, 0.92);
  EXPECT_EQ(o.weight, TextWeight::Semibold);
  EXPECT_FALSE(o.group_blocks);
  EXPECT_EQ(o.grouping, GroupingStrength::Aggressive);
  EXPECT_EQ(o.fit, FitMode::Strict);
  EXPECT_EQ(o.cleanup, CleanupMode::BubbleClean);
  EXPECT_EQ(o.outline_width, 0);
  EXPECT_EQ(o.outline_colour, (Rgb{0x1a, 0x2b, 0x3c}));
}

TEST(RenderArguments, TheEmptyOverlayArgumentMeansNoOverlay) {
  const auto job = parse_render_arguments(arguments());
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->overlay.empty());
  EXPECT_EQ(job->options.cleanup, CleanupMode::TextInpaint);
}

TEST(RenderArguments, AnyOtherCountIsTheUsageLine) {
  auto args = arguments();
  // Fifteen arguments first, then seventeen: the first push_back only restores the full count.
  args.pop_back();
  EXPECT_EQ(parse_render_arguments(args).error(), usage_line());
  args.push_back("#ffffff");
  args.push_back("extra");
  EXPECT_EQ(parse_render_arguments(args).error(), usage_line());
}

TEST(RenderArguments, NumbersAreReadStrictly) {
  const std::pair<std::size_t, std::string_view> places[] = {
      {4, "min font size"}, {5, "max font size"}, {6, "font scale"}, {7, "line spacing"}, {14, "outline width"}};
  for (const auto& [index, name] : places) {
    // The whole text must be one finite number. Units, spaces on either side and a decimal comma
    // are refused, and so is 1e999, which is too large for a double.
    for (std::string_view bad : {"", "abc", "14px", " 14", "14 ", "1,5", "nan", "inf", "1e999"}) {
      const auto job = parse_render_arguments(arguments({{index, bad}}));
      ASSERT_FALSE(job) << name << " " << bad;
      EXPECT_EQ(job.error(), "Invalid " + std::string(name) + ": `" + std::string(bad) + "` is not a number");
    }
  }
  EXPECT_TRUE(parse_render_arguments(arguments({{4, "1e1"}, {6, "-0.5"}})));
}

// A size that small erased the original text and drew nothing, and still succeeded.
TEST(RenderArguments, FontSizesTooSmallToSeeAreRefused) {
  // These values are above zero but under the limit, so they are errors. Zero and negative sizes
  // take another route and are replaced by defaults, as UnusableNumbersTakeUsableValues shows.
  const struct {
    std::size_t index;
    std::string_view value;
    std::string error;
  } cases[] = {{4, "1e-300", "Invalid min font size: `1e-300` is below 1"},
               {4, "0.5", "Invalid min font size: `0.5` is below 1"},
               {5, "0.99", "Invalid max font size: `0.99` is below 1"},
               {6, "1e-300", "Invalid font scale: `1e-300` is below 0.1"}};
  for (const auto& c : cases) {
    const auto job = parse_render_arguments(arguments({{c.index, c.value}}));
    ASSERT_FALSE(job) << c.value;
    EXPECT_EQ(job.error(), c.error);
  }
  // The limits themselves are accepted: 1 for both font sizes and 0.1 for the scale.
  const auto smallest = parse_render_arguments(arguments({{4, "1"}, {5, "1"}, {6, "0.1"}}));
  ASSERT_TRUE(smallest);
  EXPECT_EQ(smallest->options.min_font_size, 1);
  EXPECT_EQ(smallest->options.font_scale, 0.1);
}

TEST(RenderArguments, UnknownTextsFallBack) {
  const auto options = [](std::map<std::size_t, std::string_view> changes) {
    return parse_render_arguments(arguments(changes)).value().options;
  };
  EXPECT_EQ(options({{8, "heavy"}}).weight, TextWeight::Bold);
  // Words are matched without regard to case or surrounding spaces.
  EXPECT_EQ(options({{8, " Regular "}}).weight, TextWeight::Regular);
  EXPECT_TRUE(options({{9, "yes"}}).group_blocks);
  EXPECT_FALSE(options({{9, "FALSE"}}).group_blocks);
  EXPECT_EQ(options({{10, "wild"}}).grouping, GroupingStrength::Balanced);
  EXPECT_EQ(options({{10, "CONSERVATIVE"}}).grouping, GroupingStrength::Conservative);
  EXPECT_EQ(options({{12, "loose"}}).fit, FitMode::Balanced);
  EXPECT_EQ(options({{12, "Readable"}}).fit, FitMode::Readable);
  // An unknown cleanup word gives WhiteFill, not the text_inpaint that the default argument list
  // passes.
  EXPECT_EQ(options({{13, "inpaint"}}).cleanup, CleanupMode::WhiteFill);
  EXPECT_EQ(options({{13, ""}}).cleanup, CleanupMode::WhiteFill);
  EXPECT_EQ(options({{13, "BUBBLE_CLEAN"}}).cleanup, CleanupMode::BubbleClean);
}

TEST(RenderArguments, UnusableNumbersTakeUsableValues) {
  const auto options = [](std::map<std::size_t, std::string_view> changes) {
    return parse_render_arguments(arguments(changes)).value().options;
  };
  const RenderOptions zero = options({{4, "0"}, {5, "-3"}, {6, "0"}, {7, "-1"}});
  EXPECT_EQ(zero.min_font_size, 14);
  EXPECT_EQ(zero.max_font_size, 34);
  EXPECT_EQ(zero.font_scale, 0.86);
  EXPECT_EQ(zero.line_spacing, 0.92);
  // A maximum below the minimum is raised to it, so 40 and 20 give 40 and 40. The outline width is
  // held between 0 and 40.
  EXPECT_EQ(options({{4, "40"}, {5, "20"}}).max_font_size, 40);
  EXPECT_EQ(options({{14, "55"}}).outline_width, 40);
  EXPECT_EQ(options({{14, "-3"}}).outline_width, 0);
}

TEST(RenderColour, ReadsSixHexDigitsElseWhite) {
  // Surrounding spaces and leading hash signs are dropped, then exactly six hex digits must
  // remain. Black is used for the doubled hash because the white fallback could not be mistaken
  // for it.
  const std::pair<std::string_view, Rgb> cases[] = {
      {"#ABCDEF", {0xab, 0xcd, 0xef}}, {"abcdef", {0xab, 0xcd, 0xef}}, {"##000000", {0, 0, 0}},
      {" #123456 ", {0x12, 0x34, 0x56}}, {"#fff", {255, 255, 255}},   {"#12345g", {255, 255, 255}},
      {"", {255, 255, 255}},           {"#1234567", {255, 255, 255}}};
  for (const auto& [text, colour] : cases) EXPECT_EQ(parse_colour(text), colour) << text;
}

}  // namespace
}  // namespace pw::inkpress
