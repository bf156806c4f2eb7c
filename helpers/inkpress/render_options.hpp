// The sixteen positional arguments of inkpress and the render options they carry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "records/box_groups.hpp"

namespace pw::inkpress {

inline constexpr std::size_t kArgumentCount = 16;

enum class TextWeight { Regular, Semibold, Bold };
enum class FitMode { Readable, Balanced, Strict };
enum class CleanupMode { WhiteFill, TextInpaint, BubbleClean };

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

struct RenderOptions {
  double min_font_size = 14;
  double max_font_size = 34;
  double font_scale = 0.86;
  double line_spacing = 0.92;
  TextWeight weight = TextWeight::Bold;
  bool group_blocks = true;
  GroupingStrength grouping = GroupingStrength::Balanced;
  FitMode fit = FitMode::Balanced;
  CleanupMode cleanup = CleanupMode::TextInpaint;
  // Thickness of the stroke under the text in hundredths of the font size; 0 draws none.
  double outline_width = 20;
  Rgb outline_colour{255, 255, 255};
};

struct RenderJob {
  std::filesystem::path source;
  std::filesystem::path ocr_json;
  std::filesystem::path translation_json;
  std::filesystem::path output;
  std::filesystem::path overlay;  // empty: no overlay
  RenderOptions options;
};

std::string usage_line();

// Reads the arguments after the program name. Numbers must be finite numbers in strtod's
// syntax and nothing else (a failure names the argument); font sizes below 1 and font scales
// below 0.1 are refused, zero or less take the defaults; unknown texts fall back: weight bold, grouping and fit
// balanced, clean-up white_fill, colour #ffffff, grouping switch on.
Result<RenderJob> parse_render_arguments(std::span<const std::string_view> args);

// "#rrggbb" in either case, leading "#"s optional; anything else is white.
Rgb parse_colour(std::string_view text);

}  // namespace pw::inkpress
