// snipframe's command line, declared once: its seven positions, the padding, the builder the
// main program starts it with and the parser snipframe reads it with.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "records/ocr_records.hpp"

namespace pw {

// The positions of the arguments after the program name; the padding ratio may be left out.
enum SnipframeArg : std::size_t {
  kCropInputArg,
  kCropOutputArg,
  kCropXArg,
  kCropYArg,
  kCropWidthArg,
  kCropHeightArg,
  kCropPaddingArg,
  kSnipframeArgCount
};

inline constexpr std::string_view kSnipframeUsage =
    "Usage: snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]";

// The share of the region's size added on every side.
inline constexpr double kDefaultCropPadding = 0.22;

struct CropRequest {
  std::string input_path;
  std::string output_path;
  BBox region;
  double padding = kDefaultCropPadding;
};

// The seven arguments: the paths as their bytes, the region's numbers in their shortest
// decimal texts and the padding ratio.
std::vector<std::string> snipframe_arguments(const std::filesystem::path& image, const std::filesystem::path& crop,
                                             const BBox& region);

// Reads the arguments after the program name. Fewer than six give the usage line, a region
// number that is not a number "Invalid crop rectangle"; a padding that is not a number takes
// the default; arguments after the seventh are ignored.
Result<CropRequest> parse_snipframe_arguments(std::span<const std::string> args);

}  // namespace pw
