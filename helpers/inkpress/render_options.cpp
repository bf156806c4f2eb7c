/*
 * Turns the positional arguments into a RenderJob. Numbers are treated strictly and words
 * leniently: read_number and read_at_least can fail the whole parse, while pick and parse_colour
 * fall back to a given value. repair_numbers then replaces or limits the numbers that were read,
 * so it has to run after the last of them is stored.
 */
#include "inkpress/render_options.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/text.hpp"
#include "crop_rectangle.hpp"

namespace pw::inkpress {
namespace {

Result<double> read_number(std::string_view text, std::string_view name) {
  // The copy supplies the terminating zero that a C string needs and a string_view does not
  // promise.
  const std::optional<double> value = helpers::parse_number(std::string(text).c_str());
  // NaN has to stop here: its comparisons are false, so it would slip past the limits in
  // read_at_least and repair_numbers.
  if (!value || !std::isfinite(*value)) {
    return fail(fmt::format("Invalid {}: `{}` is not a number", name, lossy_utf8(text)));
  }
  return *value;
}

// Sizes this small draw nothing visible while the clean-up still erases the original text.
// Zero and below are not refused: they take the defaults (see repair_numbers).
constexpr double kMinFontSize = 1;
constexpr double kMinFontScale = 0.1;

Result<double> read_at_least(std::string_view text, std::string_view name, double least) {
  const double value = TRY(read_number(text, name));
  // With a least value of 1, a font size of 0.5 fails, while 0 and -3 pass through for
  // repair_numbers to replace.
  if (value > 0 && value < least) return fail(fmt::format("Invalid {}: `{}` is below {}", name, lossy_utf8(text), least));
  return value;
}

// Matches a setting's text against its accepted names, ignoring case and surrounding space.
template <class E, std::size_t N>
E pick(std::string_view text, const std::pair<std::string_view, E> (&names)[N], E fallback) {
  // Only the input is lowered, so the names in the tables below must be written in lower case to
  // match.
  const std::string key = to_lower(trim(text));
  for (const auto& [name, value] : names) {
    if (key == name) return value;
  }
  return fallback;
}

constexpr std::pair<std::string_view, TextWeight> kWeights[] = {
    {"regular", TextWeight::Regular}, {"semibold", TextWeight::Semibold}, {"bold", TextWeight::Bold}};
constexpr std::pair<std::string_view, GroupingStrength> kStrengths[] = {
    {"conservative", GroupingStrength::Conservative},
    {"balanced", GroupingStrength::Balanced},
    {"aggressive", GroupingStrength::Aggressive}};
constexpr std::pair<std::string_view, FitMode> kFitModes[] = {
    {"readable", FitMode::Readable}, {"balanced", FitMode::Balanced}, {"strict", FitMode::Strict}};
constexpr std::pair<std::string_view, CleanupMode> kCleanupModes[] = {{"white_fill", CleanupMode::WhiteFill},
                                                                      {"text_inpaint", CleanupMode::TextInpaint},
                                                                      {"bubble_clean", CleanupMode::BubbleClean}};
constexpr std::pair<std::string_view, bool> kSwitches[] = {{"true", true}, {"false", false}};

// Returns -1 for a character that is no hex digit, which parse_colour tests before it computes
// with the result.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unusable sizes (zero, negative) take the settings' defaults, as loading the settings does.
void repair_numbers(RenderOptions& o) {
  // The defaults come from the member initializers of RenderOptions, so a size of 0 becomes 14 for
  // the minimum and 34 for the maximum.
  const RenderOptions defaults;
  if (o.min_font_size <= 0) o.min_font_size = defaults.min_font_size;
  if (o.max_font_size <= 0) o.max_font_size = defaults.max_font_size;
  o.min_font_size = std::min(o.min_font_size, 1000.0);
  // The minimum is repaired and capped first because std::clamp needs its lower bound no greater
  // than its upper one. The minimum wins a conflict: 50 and 20 give 50 and 50, and a maximum of 0
  // beside a minimum of 50 becomes 34, then 50.
  o.max_font_size = std::clamp(o.max_font_size, o.min_font_size, 1000.0);
  if (o.font_scale <= 0) o.font_scale = defaults.font_scale;
  if (o.line_spacing <= 0) o.line_spacing = defaults.line_spacing;
  o.font_scale = std::min(o.font_scale, 10.0);
  o.line_spacing = std::min(o.line_spacing, 10.0);
  // Zero is a valid width that means no stroke, so a negative width is raised to 0 instead of
  // taking the default.
  o.outline_width = std::clamp(o.outline_width, 0.0, 40.0);
}

}  // namespace

std::string usage_line() {
  return "Usage: inkpress <source-image> <ocr-json> <translation-json> <output-png> <min-font-size> "
         "<max-font-size> <font-scale> <line-spacing> <text-weight> <group-text-blocks> <grouping> "
         "<overlay-png|\"\"> <fit-mode> <cleanup-mode> <outline-width> <outline-color>";
}

Rgb parse_colour(std::string_view text) {
  std::string_view hex = trim(text);
  while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  // Short forms are not expanded, so "#f00" gives white. The length test also keeps the pair reads
  // below within the text.
  if (hex.size() != 6 || !std::ranges::all_of(hex, [](char c) { return hex_digit(c) >= 0; })) return {255, 255, 255};
  // Joins two digits into one channel: "#1a2B3c" gives 26, 43 and 60 from the pairs at 0, 2 and 4.
  const auto byte = [&](std::size_t i) { return std::uint8_t(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1])); };
  return {byte(0), byte(2), byte(4)};
}

Result<RenderJob> parse_render_arguments(std::span<const std::string_view> args) {
  // Must come first, since the code below indexes up to args[15] without a check.
  if (args.size() != kArgumentCount) return fail(usage_line());
  const auto path = [&](std::size_t i) { return std::filesystem::path(std::string(args[i])); };
  RenderJob job{path(0), path(1), path(2), path(3), path(11), {}};
  RenderOptions& o = job.options;
  o.min_font_size = TRY(read_at_least(args[4], "min font size", kMinFontSize));
  o.max_font_size = TRY(read_at_least(args[5], "max font size", kMinFontSize));
  o.font_scale = TRY(read_at_least(args[6], "font scale", kMinFontScale));
  // Line spacing has no least value, so a small positive number is kept as given; only zero and
  // below take the default.
  o.line_spacing = TRY(read_number(args[7], "line spacing"));
  o.outline_width = TRY(read_number(args[14], "outline width"));
  repair_numbers(o);
  // From here on nothing fails. Each pick overwrites the initial value in RenderOptions, so an
  // unknown word takes the fallback named in the call.
  o.weight = pick(args[8], kWeights, TextWeight::Bold);
  o.group_blocks = pick(args[9], kSwitches, true);
  o.grouping = pick(args[10], kStrengths, GroupingStrength::Balanced);
  o.fit = pick(args[12], kFitModes, FitMode::Balanced);
  o.cleanup = pick(args[13], kCleanupModes, CleanupMode::WhiteFill);
  o.outline_colour = parse_colour(args[15]);
  return job;
}

}  // namespace pw::inkpress
