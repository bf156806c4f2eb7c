// snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]: cuts a padded rectangle
// out of a page image and writes it as PNG; prints nothing on success, on failure one line on
// standard error and status 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crop_rectangle.hpp"
#include "output_file.hpp"
#include "pix_image.hpp"

namespace {

using namespace pw::helpers;

constexpr double kDefaultPadding = 0.22;

[[noreturn]] void exitWithError(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

double padding_ratio(int argc, char** argv) {
  if (argc < 8) return kDefaultPadding;
  return parse_number(argv[7]).value_or(kDefaultPadding);
}

}  // namespace

int main(int argc, char** argv) {
  silence_leptonica();
  if (argc < 7) exitWithError("Usage: snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]");
  const std::string input = argv[1];
  const std::string output = argv[2];
  double rect[4];
  for (int i = 0; i < 4; ++i) {
    const auto number = parse_number(argv[3 + i]);
    if (!number) exitWithError("Invalid crop rectangle");
    rect[i] = *number;
  }
  const double ratio = padding_ratio(argc, argv);

  auto image = load_image(input, kCropLimits);
  if (!image) {
    if (image.error() == LoadError::Undecodable) exitWithError("Could not decode image: " + input);
    exitWithError("Could not open image: " + input);
  }
  Pix* page = image->get();
  const CropRect crop =
      crop_rectangle(rect[0], rect[1], rect[2], rect[3], ratio, image_width(page), image_height(page));
  const auto inside = clip_to_image(crop, image_width(page), image_height(page));
  PixPtr cut = inside ? crop_image(page, *inside) : nullptr;
  if (!cut) exitWithError("Could not crop image");
  const std::string png = encode_png(cut.get());
  if (png.empty()) exitWithError("Could not encode crop as PNG");
  if (auto written = write_output_file(output, png); !written) exitWithError("Could not write crop: " + written.error());
  return 0;
}
