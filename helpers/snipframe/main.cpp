// snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]: cuts a padded rectangle
// out of a page image and writes it as PNG; prints nothing on success, on failure one line on
// standard error and status 1.
#include <string>

#include "core/number_text.hpp"
#include "core/result.hpp"
#include "crop_rectangle.hpp"
#include "failure_line.hpp"
#include "output_file.hpp"
#include "pix_image.hpp"

namespace {

using namespace pw;
using namespace pw::helpers;

constexpr double kDefaultPadding = 0.22;

double padding_ratio(int argc, char** argv) {
  if (argc < 8) return kDefaultPadding;
  return parse_number(argv[7]).value_or(kDefaultPadding);
}

Result<PixPtr> load_page(const std::string& path) {
  auto image = load_image(path, kCropLimits);
  if (image) return std::move(*image);
  switch (image.error().error) {
    case LoadError::TooLarge:
      return fail(too_large_text("crop", path, image.error().width, image.error().height, kCropLimits));
    case LoadError::Undecodable:
      return fail("Could not decode image: " + path);
    case LoadError::Unreadable:
      break;
  }
  return fail("Could not open image: " + path);
}

Status run(int argc, char** argv) {
  if (argc < 7) return fail("Usage: snipframe <input-image> <output-png> <x> <y> <w> <h> [padding-ratio]");
  const std::string input = argv[1];
  const std::string output = argv[2];
  double rect[4];
  for (int i = 0; i < 4; ++i) {
    const auto number = parse_number(argv[3 + i]);
    if (!number) return fail("Invalid crop rectangle");
    rect[i] = *number;
  }
  const double ratio = padding_ratio(argc, argv);

  const PixPtr page = TRY(load_page(input));
  const int width = image_width(page.get()), height = image_height(page.get());
  const auto inside = clip_to_image(crop_rectangle(rect[0], rect[1], rect[2], rect[3], ratio, width, height), width, height);
  PixPtr cut = inside ? crop_image(page.get(), *inside) : nullptr;
  // Transparency laid over white, as lexiscan reads the page: over black it would hide black text.
  if (cut) cut = flatten_to_rgb(cut.get());
  if (!cut) return fail("Could not crop image");
  const std::string png = encode_png(cut.get());
  if (png.empty()) return fail("Could not encode crop as PNG");
  if (auto written = write_output_file(output, png); !written) return fail("Could not write crop: " + written.error());
  return ok();
}

}  // namespace

int main(int argc, char** argv) {
  silence_leptonica();
  if (const Status done = run(argc, argv); !done) return report_failure(done.error(), 1);
  return 0;
}
