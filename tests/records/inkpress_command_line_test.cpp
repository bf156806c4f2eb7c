/*
 * Checks the sixteen positional text arguments that carry one render job to inkpress. Most tests
 * start from a valid default list, change a few positions and compare the parsed job, or the exact
 * error text, with what is expected. The last test runs the whole path instead: settings and paths
 * go through inkpress_arguments, and the resulting strings go into parse_inkpress_arguments.
 * Position alone gives an argument its meaning, so the builder, the parser and the default list
 * here must agree on the order.
 */
#include "records/inkpress_command_line.hpp"

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "settings/app_settings.hpp"

namespace pw {
namespace {

// One valid value per position, in the parser's order: four paths, four numbers, three style
// texts, the overlay path, two more modes, then the outline width and colour. The array takes its
// size from kInkpressArgCount, so a larger count would leave blank views at the end and needs a
// new entry here.
constexpr std::array<std::string_view, kInkpressArgCount> kSettingsDefaults = {
    "in.png", "ocr.json", "tr.json",  "out.png", "14",       "34",           "0.86", "0.92",
    "bold",   "true",     "balanced", "",        "balanced", "text_inpaint", "20",   "#ffffff"};

// Copies the defaults and overwrites the given positions, so a test names just what it changes.
// The views do not own their text, so whatever a caller passes in must outlive the parse.
std::vector<std::string_view> arguments(const std::map<std::size_t, std::string_view>& changes = {}) {
  std::vector<std::string_view> args(kSettingsDefaults.begin(), kSettingsDefaults.end());
  // The index is not checked, so it must stay below kInkpressArgCount.
  for (const auto& [index, value] : changes) args[index] = value;
  return args;
}

TEST(RenderArguments, ReadsTheSixteenArgumentsInOrder) {
  // Positions 5, 6 and 7 keep their defaults. Every other option differs from the default list, so
  // a value taken from the wrong position shows up.
  const auto job = parse_inkpress_arguments(arguments({{11, "ov.png"},
                                                       {8, "semibold"},
                                                       {9, "false"},
                                                       {10, "aggressive"},
                                                       {12, "strict"},
                                                       {13, "bubble_clean"},
                                                       {4, "12.5"},
                                                       {14, "0"},
                                                       {15, "#1A2b3C"}}));
  ASSERT_TRUE(job) << job.error();
  EXPECT_EQ(job->source, "in.png");
  EXPECT_EQ(job->ocr_json, "ocr.json");
  EXPECT_EQ(job->translation_json, "tr.json");
  EXPECT_EQ(job->output, "out.png");
  EXPECT_EQ(job->overlay, "ov.png");
  const RenderOptions& o = job->options;
  EXPECT_EQ(o.min_font_size, 12.5);
  EXPECT_EQ(o.max_font_size, 34);
  // Exact comparison of doubles works because the text 0.86 must parse to the same nearest double
  // as the literal 0.86.
  EXPECT_EQ(o.font_scale, 0.86);
  EXPECT_EQ(o.line_spacing, 0.92);
  EXPECT_EQ(o.weight, TextWeight::Semibold);
  EXPECT_FALSE(o.group_blocks);
  EXPECT_EQ(o.grouping, GroupingStrength::Aggressive);
  EXPECT_EQ(o.fit, FitMode::Strict);
  EXPECT_EQ(o.cleanup, CleanupMode::BubbleClean);
  EXPECT_EQ(o.outline_width, 0);
  // Hex digits are read in either case: 1A, 2b and 3C give 26, 43 and 60.
  EXPECT_EQ(o.outline_colour, (Rgb{0x1a, 0x2b, 0x3c}));
}

TEST(RenderArguments, TheEmptyOverlayArgumentMeansNoOverlay) {
  const auto job = parse_inkpress_arguments(arguments());
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->overlay.empty());
  EXPECT_EQ(job->options.cleanup, CleanupMode::TextInpaint);
}

// Tries one argument too few and one too many. Removing one leaves 15, and adding two makes 17;
// both give the usage line and not an error about a single value.
TEST(RenderArguments, AnyOtherCountIsTheUsageLine) {
  auto args = arguments();
  args.pop_back();
  EXPECT_EQ(parse_inkpress_arguments(args).error(), inkpress_usage_line());
  args.push_back("#ffffff");
  args.push_back("extra");
  EXPECT_EQ(parse_inkpress_arguments(args).error(), inkpress_usage_line());
}

TEST(RenderArguments, NumbersAreReadStrictly) {
  // Pairs each numeric position with the name its error message uses.
  const std::pair<std::size_t, std::string_view> places[] = {
      {4, "min font size"}, {5, "max font size"}, {6, "font scale"}, {7, "line spacing"}, {14, "outline width"}};
  for (const auto& [index, name] : places) {
    // The whole text must be one finite number, so units, spaces and a decimal comma fail. 1e999
    // has valid syntax but is beyond the range of a double, and is refused with the same message.
    for (std::string_view bad : {"", "abc", "14px", " 14", "14 ", "1,5", "nan", "inf", "1e999"}) {
      const auto job = parse_inkpress_arguments(arguments({{index, bad}}));
      ASSERT_FALSE(job) << name << " " << bad;
      EXPECT_EQ(job.error(), "Invalid " + std::string(name) + ": `" + std::string(bad) + "` is not a number");
    }
  }
  // Exponents and minus signs are valid number syntax, so neither text is a read error. What
  // happens to numbers at or below zero is checked in UnusableNumbersTakeUsableValues.
  EXPECT_TRUE(parse_inkpress_arguments(arguments({{4, "1e1"}, {6, "-0.5"}})));
}

// A size that small erased the original text and drew nothing, and still succeeded.
TEST(RenderArguments, FontSizesTooSmallToSeeAreRefused) {
  // These values lie above zero but below the lower limit, which is 1 for both font sizes and 0.1
  // for the scale. They are errors, while zero and negative values are replaced by defaults. The
  // message quotes the argument as typed.
  const struct {
    std::size_t index;
    std::string_view value;
    std::string error;
  } cases[] = {{4, "1e-300", "Invalid min font size: `1e-300` is below 1"},
               {4, "0.5", "Invalid min font size: `0.5` is below 1"},
               {5, "0.99", "Invalid max font size: `0.99` is below 1"},
               {6, "1e-300", "Invalid font scale: `1e-300` is below 0.1"}};
  for (const auto& c : cases) {
    const auto job = parse_inkpress_arguments(arguments({{c.index, c.value}}));
    ASSERT_FALSE(job) << c.value;
    EXPECT_EQ(job.error(), c.error);
  }
  // The limits are inclusive: exactly 1 and exactly 0.1 pass and are kept as given.
  const auto smallest = parse_inkpress_arguments(arguments({{4, "1"}, {5, "1"}, {6, "0.1"}}));
  ASSERT_TRUE(smallest);
  EXPECT_EQ(smallest->options.min_font_size, 1);
  EXPECT_EQ(smallest->options.font_scale, 0.1);
}

TEST(RenderArguments, UnknownTextsFallBack) {
  // Returns the options by value, because the parse result they come from is a temporary that ends
  // with the statement.
  const auto options = [](std::map<std::size_t, std::string_view> changes) {
    return parse_inkpress_arguments(arguments(changes)).value().options;
  };
  EXPECT_EQ(options({{8, "heavy"}}).weight, TextWeight::Bold);
  // Case and surrounding spaces are ignored before the text is matched, so this is a known weight
  // and not a fallback.
  EXPECT_EQ(options({{8, " Regular "}}).weight, TextWeight::Regular);
  // Only the word false, in any case, is shown to turn grouping off; another word leaves it on.
  EXPECT_TRUE(options({{9, "yes"}}).group_blocks);
  EXPECT_FALSE(options({{9, "FALSE"}}).group_blocks);
  EXPECT_EQ(options({{10, "wild"}}).grouping, GroupingStrength::Balanced);
  EXPECT_EQ(options({{10, "CONSERVATIVE"}}).grouping, GroupingStrength::Conservative);
  EXPECT_EQ(options({{12, "loose"}}).fit, FitMode::Balanced);
  EXPECT_EQ(options({{12, "Readable"}}).fit, FitMode::Readable);
  // The cleanup fallback is WhiteFill, which differs from the text_inpaint entry in the default
  // list. The other fallbacks here match their default entries.
  EXPECT_EQ(options({{13, "inpaint"}}).cleanup, CleanupMode::WhiteFill);
  EXPECT_EQ(options({{13, ""}}).cleanup, CleanupMode::WhiteFill);
  EXPECT_EQ(options({{13, "BUBBLE_CLEAN"}}).cleanup, CleanupMode::BubbleClean);
}

TEST(RenderArguments, UnusableNumbersTakeUsableValues) {
  const auto options = [](std::map<std::size_t, std::string_view> changes) {
    return parse_inkpress_arguments(arguments(changes)).value().options;
  };
  // Each of the four numbers is replaced by its own default when it is zero or negative. The parse
  // still succeeds, unlike for the tiny positive values above.
  const RenderOptions zero = options({{4, "0"}, {5, "-3"}, {6, "0"}, {7, "-1"}});
  EXPECT_EQ(zero.min_font_size, 14);
  EXPECT_EQ(zero.max_font_size, 34);
  EXPECT_EQ(zero.font_scale, 0.86);
  EXPECT_EQ(zero.line_spacing, 0.92);
  // A maximum below the minimum is raised to it: 40 and 20 become 40 and 40, so the size range is
  // never inverted.
  EXPECT_EQ(options({{4, "40"}, {5, "20"}}).max_font_size, 40);
  // The outline width is clamped to 0 to 40 instead of being reset to its default of 20, because
  // zero is a valid width meaning no outline.
  EXPECT_EQ(options({{14, "55"}}).outline_width, 40);
  EXPECT_EQ(options({{14, "-3"}}).outline_width, 0);
}

TEST(RenderColour, ReadsSixHexDigitsElseWhite) {
  // Surrounding spaces and leading hash signs, even two, are dropped, and then exactly six hex
  // digits must remain. Three or seven digits, or a g among six, give no colour.
  const std::pair<std::string_view, Rgb> cases[] = {{"#ABCDEF", {0xab, 0xcd, 0xef}}, {"abcdef", {0xab, 0xcd, 0xef}},
                                                    {"##000000", {0, 0, 0}},         {" #123456 ", {0x12, 0x34, 0x56}},
                                                    {"#fff", {255, 255, 255}},       {"#12345g", {255, 255, 255}},
                                                    {"", {255, 255, 255}},           {"#1234567", {255, 255, 255}}};
  // The parser itself returns no value for bad text; white comes from value_or at the place of
  // use.
  for (const auto& [text, colour] : cases) EXPECT_EQ(parse_hex_color(text).value_or(kWhite), colour) << text;
}

// From the stored settings through the builder the main program uses and the parser inkpress
// uses to the options it draws with.
TEST(InkpressCommandLine, SettingsReachInkpressUnchanged) {
  const RenderPaths paths{"/ch/src/page_001.png", "/ch/ocr/page_001.json", "/ch/tr/page_001.json",
                          "/ch/out/page_001.png", "/ch/tr/page_001.bbox.png"};
  // Bridges the two sides: the builder returns owned strings and the parser takes views. The views
  // point into args, so args must stay alive while the parser runs.
  const auto parse = [](const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parse_inkpress_arguments(views);
  };

  AppSettings settings;
  const std::vector<std::string> args = inkpress_arguments(settings.render, paths);
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(args.size(), 16u);
  // The end position is excluded, so the slice holds the four numbers from minimum font size to
  // line spacing. Whole numbers are written without a fraction: 14.0 becomes 14.
  EXPECT_EQ(std::vector<std::string>(args.begin() + kMinFontSizeArg, args.begin() + kTextWeightArg),
            (std::vector<std::string>{"14", "34", "0.86", "0.92"}));
  EXPECT_EQ(args[kOutlineWidthArg], "20");
  EXPECT_EQ(args[kOutlineColorArg], "#ffffff");
  const auto job = parse(args);
  ASSERT_TRUE(job) << job.error();
  EXPECT_EQ(job->source, paths.source_image);
  EXPECT_EQ(job->ocr_json, paths.ocr_json);
  EXPECT_EQ(job->translation_json, paths.translation_json);
  EXPECT_EQ(job->output, paths.output_image);
  EXPECT_EQ(job->overlay, paths.overlay_image);
  // Default settings, once written and parsed, must equal a default RenderOptions. The two sets of
  // defaults are kept apart, so changing one without the other fails here.
  const RenderOptions defaults;
  const RenderOptions& o = job->options;
  EXPECT_EQ(std::tuple(o.min_font_size, o.max_font_size, o.font_scale, o.line_spacing, o.outline_width),
            std::tuple(defaults.min_font_size, defaults.max_font_size, defaults.font_scale, defaults.line_spacing,
                       defaults.outline_width));
  EXPECT_EQ(std::tuple(o.weight, o.group_blocks, o.grouping, o.fit, o.cleanup, o.outline_colour),
            std::tuple(defaults.weight, defaults.group_blocks, defaults.grouping, defaults.fit, defaults.cleanup,
                       defaults.outline_colour));

  settings.render.min_font_size = 12.5;
  // Needs many digits to survive as text: six significant digits would turn 40.0000001 into 40.
  settings.render.max_font_size = 1e-7 + 40;
  settings.render.text_weight = "semibold";
  settings.render.group_text_blocks = false;
  settings.render.grouping_aggressiveness = "aggressive";
  // Turns the overlay off although paths still holds an overlay path, so the setting decides
  // whether the path is passed on.
  settings.render.debug_bbox_overlay = false;
  settings.render.text_fit_mode = "strict";
  settings.render.render_cleanup_mode = "bubble_clean";
  settings.render.text_outline_width = 0;
  settings.render.text_outline_color = "#1a2b3c";
  const std::vector<std::string> changed = inkpress_arguments(settings.render, paths);
  ASSERT_EQ(changed.size(), 16u);
  // Dropping the argument would shift the later positions and break the count of sixteen.
  EXPECT_EQ(changed[kOverlayImageArg], "") << "no overlay: the argument stays, empty";
  const auto changed_job = parse(changed);
  ASSERT_TRUE(changed_job) << changed_job.error();
  const RenderOptions& c = changed_job->options;
  EXPECT_EQ(c.min_font_size, 12.5);
  EXPECT_EQ(c.max_font_size, 1e-7 + 40) << "the number text reads back as the same double";
  EXPECT_EQ(c.weight, TextWeight::Semibold);
  EXPECT_FALSE(c.group_blocks);
  EXPECT_EQ(c.grouping, GroupingStrength::Aggressive);
  EXPECT_TRUE(changed_job->overlay.empty());
  EXPECT_EQ(c.fit, FitMode::Strict);
  EXPECT_EQ(c.cleanup, CleanupMode::BubbleClean);
  EXPECT_EQ(c.outline_width, 0);
  EXPECT_EQ(c.outline_colour, (Rgb{0x1a, 0x2b, 0x3c}));
}

}  // namespace
}  // namespace pw
