/*
 * Turns render settings into a positional argument list and such a list back into a render job,
 * with the `InkpressArg` positions as the link between the two directions. The builder neither
 * checks nor repairs values; range rules apply on reading. There the count is checked first, then
 * the numbers are read, where the first failure ends the parse, and then they are repaired
 * together. Names, the switch and the colour cannot fail, because each has a fallback.
 */
#include "records/inkpress_command_line.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/number_text.hpp"

namespace pw {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<double> read_number(std::string_view text, std::string_view name) {
  const std::optional<double> value = parse_number(text);
  // The finite check refuses "inf" and "nan", which strtod's syntax accepts as numbers.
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
  // With a least value of 1, 0.5 is refused, while 0 and -3 pass and are replaced later.
  if (value > 0 && value < least)
    return fail(fmt::format("Invalid {}: `{}` is below {}", name, lossy_utf8(text), least));
  return value;
}

// Only "false" turns the switch off; "0", "no" and an empty text leave it on.
bool read_switch(std::string_view text) { return to_lower(trim(text)) != "false"; }

// Unusable sizes (zero, negative) take the defaults, as loading the settings does.
void repair_numbers(RenderOptions& o) {
  if (o.min_font_size <= 0) o.min_font_size = kDefaultMinFontSize;
  if (o.max_font_size <= 0) o.max_font_size = kDefaultMaxFontSize;
  // The minimum has to be final before it bounds the maximum: 40 and 20 become 40 and 40. Capping
  // it at 1000 first also keeps the lower bound of `clamp` from exceeding the upper one, which
  // would be undefined behaviour.
  o.min_font_size = std::min(o.min_font_size, 1000.0);
  o.max_font_size = std::clamp(o.max_font_size, o.min_font_size, 1000.0);
  if (o.font_scale <= 0) o.font_scale = kDefaultFontScale;
  if (o.line_spacing <= 0) o.line_spacing = kDefaultLineSpacing;
  o.font_scale = std::min(o.font_scale, 10.0);
  o.line_spacing = std::min(o.line_spacing, 10.0);
  // Zero is a valid width, so a negative one becomes 0 and not the default: -5 gives 0, 60 gives
  // 40.
  o.outline_width = std::clamp(o.outline_width, 0.0, 40.0);
}

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  std::string_view hex = trim(text);
  while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  // The digits are checked before `byte` combines them, since a -1 from `hex_digit` would yield a
  // wrong colour. Three-digit forms such as "#fff" are refused.
  if (hex.size() != 6 || !std::ranges::all_of(hex, [](char c) { return hex_digit(c) >= 0; })) return std::nullopt;
  // For "1e90ff", `byte(0)` reads "1e" as 1 * 16 + 14 = 30.
  const auto byte = [&](std::size_t i) { return std::uint8_t(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1])); };
  return Rgb{byte(0), byte(2), byte(4)};
}

std::string hex_color_text(Rgb color) { return fmt::format("#{:02x}{:02x}{:02x}", color.r, color.g, color.b); }

std::vector<std::string> inkpress_arguments(const RenderSettings& settings, const RenderPaths& paths) {
  // All sixteen places start as empty texts, so an overlay that is off still occupies its position
  // and the later arguments do not shift.
  std::vector<std::string> args(kInkpressArgCount);
  args[kSourceImageArg] = paths.source_image.native();
  args[kOcrJsonArg] = paths.ocr_json.native();
  args[kTranslationJsonArg] = paths.translation_json.native();
  args[kOutputImageArg] = paths.output_image.native();
  args[kMinFontSizeArg] = plain_number_text(settings.min_font_size);
  args[kMaxFontSizeArg] = plain_number_text(settings.max_font_size);
  args[kFontScaleArg] = plain_number_text(settings.font_scale);
  args[kLineSpacingArg] = plain_number_text(settings.line_spacing);
  args[kTextWeightArg] = settings.text_weight;
  args[kGroupTextBlocksArg] = settings.group_text_blocks ? "true" : "false";
  args[kGroupingArg] = settings.grouping_aggressiveness;
  if (settings.debug_bbox_overlay) args[kOverlayImageArg] = paths.overlay_image.native();
  args[kFitModeArg] = settings.text_fit_mode;
  args[kCleanupModeArg] = settings.render_cleanup_mode;
  args[kOutlineWidthArg] = plain_number_text(settings.text_outline_width);
  args[kOutlineColorArg] = settings.text_outline_color;
  return args;
}

std::string inkpress_usage_line() {
  return "Usage: inkpress <source-image> <ocr-json> <translation-json> <output-png> <min-font-size> "
         "<max-font-size> <font-scale> <line-spacing> <text-weight> <group-text-blocks> <grouping> "
         "<overlay-png|\"\"> <fit-mode> <cleanup-mode> <outline-width> <outline-color>";
}

Result<RenderJob> parse_inkpress_arguments(std::span<const std::string_view> args) {
  // All indexing below relies on this exact count.
  if (args.size() != kInkpressArgCount) return fail(inkpress_usage_line());
  const auto path = [&](InkpressArg i) { return std::filesystem::path(std::string(args[i])); };
  RenderJob job{path(kSourceImageArg), path(kOcrJsonArg),      path(kTranslationJsonArg),
                path(kOutputImageArg), path(kOverlayImageArg), {}};
  RenderOptions& o = job.options;
  o.min_font_size = TRY(read_at_least(args[kMinFontSizeArg], "min font size", kMinFontSize));
  o.max_font_size = TRY(read_at_least(args[kMaxFontSizeArg], "max font size", kMinFontSize));
  o.font_scale = TRY(read_at_least(args[kFontScaleArg], "font scale", kMinFontScale));
  o.line_spacing = TRY(read_number(args[kLineSpacingArg], "line spacing"));
  o.outline_width = TRY(read_number(args[kOutlineWidthArg], "outline width"));
  // Runs after all five numbers are read, because the font size limits depend on each other.
  repair_numbers(o);
  o.weight = named_value(args[kTextWeightArg], kFallbackTextWeight);
  o.group_blocks = read_switch(args[kGroupTextBlocksArg]);
  o.grouping = named_value(args[kGroupingArg], kFallbackGrouping);
  o.fit = named_value(args[kFitModeArg], kFallbackFitMode);
  o.cleanup = named_value(args[kCleanupModeArg], kFallbackCleanupMode);
  o.outline_colour = parse_hex_color(args[kOutlineColorArg]).value_or(kWhite);
  return job;
}

}  // namespace pw
