// inkpress's command line, declared once: its sixteen positions, the vocabularies of the
// render settings with their names, the defaults, the builder the main program starts it with
// and the parser inkpress reads it with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "core/text.hpp"
#include "records/box_groups.hpp"

namespace pw {

// The positions of the arguments after the program name.
enum InkpressArg : std::size_t {
  kSourceImageArg,
  kOcrJsonArg,
  kTranslationJsonArg,
  kOutputImageArg,
  kMinFontSizeArg,
  kMaxFontSizeArg,
  kFontScaleArg,
  kLineSpacingArg,
  kTextWeightArg,
  kGroupTextBlocksArg,
  kGroupingArg,
  kOverlayImageArg,  // empty: no overlay
  kFitModeArg,
  kCleanupModeArg,
  kOutlineWidthArg,
  kOutlineColorArg,
  kInkpressArgCount
};

enum class TextWeight { Regular, Semibold, Bold };
enum class FitMode { Readable, Balanced, Strict };
enum class CleanupMode { WhiteFill, TextInpaint, BubbleClean };

template <>
struct json::EnumNames<TextWeight> {
  static constexpr std::array<std::string_view, 3> names{"regular", "semibold", "bold"};
};
template <>
struct json::EnumNames<GroupingStrength> {
  static constexpr std::array<std::string_view, 3> names{"conservative", "balanced", "aggressive"};
};
template <>
struct json::EnumNames<FitMode> {
  static constexpr std::array<std::string_view, 3> names{"readable", "balanced", "strict"};
};
template <>
struct json::EnumNames<CleanupMode> {
  static constexpr std::array<std::string_view, 3> names{"white_fill", "text_inpaint", "bubble_clean"};
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr double kDefaultMinFontSize = 14;
inline constexpr double kDefaultMaxFontSize = 34;
inline constexpr double kDefaultFontScale = 0.86;
inline constexpr double kDefaultLineSpacing = 0.92;
inline constexpr double kDefaultOutlineWidth = 20;
inline constexpr TextWeight kDefaultTextWeight = TextWeight::Bold;
inline constexpr GroupingStrength kDefaultGrouping = GroupingStrength::Balanced;
inline constexpr FitMode kDefaultFitMode = FitMode::Balanced;
inline constexpr CleanupMode kDefaultCleanupMode = CleanupMode::TextInpaint;
inline constexpr std::string_view kDefaultOutlineColor = "#ffffff";
inline constexpr Rgb kWhite{255, 255, 255};

// What a text that is none of a vocabulary's names stands for. Clean-up falls back to the
// plain white fill, not to its default.
inline constexpr TextWeight kFallbackTextWeight = TextWeight::Bold;
inline constexpr GroupingStrength kFallbackGrouping = GroupingStrength::Balanced;
inline constexpr FitMode kFallbackFitMode = FitMode::Balanced;
inline constexpr CleanupMode kFallbackCleanupMode = CleanupMode::WhiteFill;

// The value a text names, compared trimmed and lowercased; `fallback` for any other text.
template <class E>
E named_value(std::string_view text, E fallback) {
  const std::string key = to_lower(trim(text));
  const auto& names = json::EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return static_cast<E>(i);
  }
  return fallback;
}

// "#rrggbb" in either case, trimmed, leading "#"s optional; nothing for any other text.
std::optional<Rgb> parse_hex_color(std::string_view text);
// "#" and six lowercase hex digits.
std::string hex_color_text(Rgb color);

// The twelve render settings as the settings file, the settings commands and inkpress's
// command line hold them: texts of the vocabularies above, the defaults as the initial values.
struct RenderSettings {
  double min_font_size = kDefaultMinFontSize;
  double max_font_size = kDefaultMaxFontSize;
  double font_scale = kDefaultFontScale;
  double line_spacing = kDefaultLineSpacing;
  std::string text_weight{json::enum_name(kDefaultTextWeight)};
  bool group_text_blocks = true;
  std::string grouping_aggressiveness{json::enum_name(kDefaultGrouping)};
  bool debug_bbox_overlay = true;
  std::string text_fit_mode{json::enum_name(kDefaultFitMode)};
  std::string render_cleanup_mode{json::enum_name(kDefaultCleanupMode)};
  double text_outline_width = kDefaultOutlineWidth;
  std::string text_outline_color{kDefaultOutlineColor};
};

// Declared once for the records that hold it flattened (`json::flatten`), in key order.
template <>
struct json::Record<RenderSettings> {
  static constexpr std::string_view name = "RenderSettings";
  static constexpr auto fields = std::tuple{
      json::field("min_font_size", &RenderSettings::min_font_size),
      json::field("max_font_size", &RenderSettings::max_font_size),
      json::field("font_scale", &RenderSettings::font_scale),
      json::field("line_spacing", &RenderSettings::line_spacing),
      json::field("text_weight", &RenderSettings::text_weight),
      json::field("group_text_blocks", &RenderSettings::group_text_blocks),
      json::field("debug_bbox_overlay", &RenderSettings::debug_bbox_overlay),
      json::field("grouping_aggressiveness", &RenderSettings::grouping_aggressiveness),
      json::field("text_fit_mode", &RenderSettings::text_fit_mode),
      json::field("render_cleanup_mode", &RenderSettings::render_cleanup_mode),
      json::field("text_outline_width", &RenderSettings::text_outline_width),
      json::field("text_outline_color", &RenderSettings::text_outline_color),
  };
};

// The files of one render.
struct RenderPaths {
  std::filesystem::path source_image;
  std::filesystem::path ocr_json;
  std::filesystem::path translation_json;
  std::filesystem::path output_image;
  std::filesystem::path overlay_image;  // passed only when the overlay setting is on
};

// The sixteen arguments: paths as their bytes, numbers in plain text ("14", "0.86"), the
// setting texts as they are, the switch as "true" or "false", and an empty overlay argument
// when the overlay setting is off.
std::vector<std::string> inkpress_arguments(const RenderSettings& settings, const RenderPaths& paths);

// What inkpress draws with, read from the arguments.
struct RenderOptions {
  double min_font_size = kDefaultMinFontSize;
  double max_font_size = kDefaultMaxFontSize;
  double font_scale = kDefaultFontScale;
  double line_spacing = kDefaultLineSpacing;
  TextWeight weight = kDefaultTextWeight;
  bool group_blocks = true;
  GroupingStrength grouping = kDefaultGrouping;
  FitMode fit = kDefaultFitMode;
  CleanupMode cleanup = kDefaultCleanupMode;
  // Thickness of the stroke under the text in hundredths of the font size; 0 draws none.
  double outline_width = kDefaultOutlineWidth;
  Rgb outline_colour = kWhite;
};

struct RenderJob {
  std::filesystem::path source;
  std::filesystem::path ocr_json;
  std::filesystem::path translation_json;
  std::filesystem::path output;
  std::filesystem::path overlay;  // empty: no overlay
  RenderOptions options;
};

std::string inkpress_usage_line();

// Reads the arguments after the program name; any count but sixteen gives the usage line.
// Numbers must be finite numbers in strtod's syntax and nothing else (a failure names the
// argument); font sizes below 1 and font scales below 0.1 are refused, zero or less take the
// defaults; unknown texts fall back (see above), the colour to white and the grouping switch to on.
Result<RenderJob> parse_inkpress_arguments(std::span<const std::string_view> args);

}  // namespace pw
