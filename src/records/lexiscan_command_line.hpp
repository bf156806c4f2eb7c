// lexiscan's command line, declared once: its four positions, the modes, the defaults, the
// builder the main program starts it with and the parser lexiscan reads it with.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// The positions of the arguments after the program name; the last two may be left out.
enum LexiscanArg : std::size_t { kImagePathArg, kOutputJsonArg, kModeArg, kLanguageProfileArg, kLexiscanArgCount };

inline constexpr std::string_view kLexiscanUsage =
    "Usage: lexiscan <image-path> <output-json> [mode] [language-profile]";

// Exactly this mode reads the page in six enlarged tiles; any other reads it whole.
inline constexpr std::string_view kTiledOcrMode = "tile_2x3_up5";
inline constexpr std::string_view kWholePageOcrMode = "default";
inline constexpr std::string_view kDefaultLanguageProfile = "en-US,ja-JP";

struct OcrRequest {
  std::string image_path;
  std::string output_path;
  std::string mode{kWholePageOcrMode};
  std::string language_profile{kDefaultLanguageProfile};
};

// The four arguments, the paths as their bytes; the main program always passes all four.
std::vector<std::string> lexiscan_arguments(const std::filesystem::path& image, const std::filesystem::path& output,
                                            std::string_view mode, std::string_view language_profile);

// Reads the arguments after the program name; arguments after the fourth are ignored.
// Nothing when fewer than two are given (the caller prints the usage line).
std::optional<OcrRequest> parse_lexiscan_arguments(std::span<const std::string> args);

}  // namespace pw
