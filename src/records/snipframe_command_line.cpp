/*
 * Builds and parses one positional argument list through shared indexes, so both sides agree on
 * the order.
 */
#include "records/snipframe_command_line.hpp"

#include <array>

#include "core/number_text.hpp"

namespace pw {

std::vector<std::string> snipframe_arguments(const std::filesystem::path& image, const std::filesystem::path& crop,
                                             const BBox& region) {
  // All slots exist up front because they are filled by index.
  std::vector<std::string> args(kSnipframeArgCount);
  args[kCropInputArg] = image.native();
  args[kCropOutputArg] = crop.native();
  args[kCropXArg] = plain_number_text(region.x);
  args[kCropYArg] = plain_number_text(region.y);
  args[kCropWidthArg] = plain_number_text(region.w);
  args[kCropHeightArg] = plain_number_text(region.h);
  args[kCropPaddingArg] = plain_number_text(kDefaultCropPadding);
  return args;
}

Result<CropRequest> parse_snipframe_arguments(std::span<const std::string> args) {
  // The padding's index, 6, is also the number of required arguments before it.
  if (args.size() < kCropPaddingArg) return fail(std::string(kSnipframeUsage));
  CropRequest request{args[kCropInputArg], args[kCropOutputArg], {}};
  // Must keep the order of the position constants: at i = 2, argument 4 goes into the width.
  const std::array<double*, 4> numbers{&request.region.x, &request.region.y, &request.region.w, &request.region.h};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto number = parse_number(args[kCropXArg + i]);
    if (!number) return fail("Invalid crop rectangle");
    *numbers[i] = *number;
  }
  // Only with a seventh argument does index 6 exist; otherwise the request keeps its default
  // padding.
  if (args.size() > kCropPaddingArg)
    request.padding = parse_number(args[kCropPaddingArg]).value_or(kDefaultCropPadding);
  return request;
}

}  // namespace pw
