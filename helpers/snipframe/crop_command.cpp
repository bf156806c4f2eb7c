/*
 * Takes one crop from its arguments to a PNG file: the page is loaded, the padded rectangle
 * clipped to it, cut out, flattened, encoded and written. The first step that fails ends the run
 * with its own message. Writing comes last, so an earlier failure puts nothing at the output path.
 */
#include "snipframe/crop_command.hpp"

#include "common/crop_rectangle.hpp"
#include "common/output_file.hpp"
#include "common/pix_image.hpp"
#include "records/snipframe_command_line.hpp"

namespace pw::helpers {
namespace {

Result<PixPtr> load_page(const std::string& path) {
  auto image = load_image(path, kCropLimits);
  if (image) return std::move(*image);
  switch (image.error().error) {
    case LoadError::TooLarge:
      return fail(too_large_text("crop", path, image.error().width, image.error().height, kCropLimits));
    case LoadError::Undecodable: return fail("Could not decode image: " + path);
    case LoadError::Unreadable: break;
  }
  // Unreadable leaves the switch for this line, which also gives the function a result after the
  // switch.
  return fail("Could not open image: " + path);
}

Status crop(const CropRequest& request) {
  const PixPtr page = TRY(load_page(request.input_path));
  const int width = image_width(page.get()), height = image_height(page.get());
  const BBox& region = request.region;
  const auto inside = clip_to_image(
      crop_rectangle(region.x, region.y, region.w, region.h, request.padding, width, height), width, height);
  // A rectangle with nothing inside the page gives null here, so it shares the check and message
  // of a failed cut or flattening.
  PixPtr cut = inside ? crop_image(page.get(), *inside) : nullptr;
  // Transparency laid over white, as lexiscan reads the page: over black it would hide black text.
  if (cut) cut = flatten_to_rgb(cut.get());
  if (!cut) return fail("Could not crop image");
  const std::string png = encode_png(cut.get());
  if (png.empty()) return fail("Could not encode crop as PNG");
  if (auto written = write_output_file(request.output_path, png); !written) {
    return fail("Could not write crop: " + written.error());
  }
  return ok();
}

}  // namespace

HelperOutcome run_crop_command(std::span<const std::string> args) {
  const auto request = parse_snipframe_arguments(args);
  if (!request) return helper_failure(request.error());
  return outcome_of(crop(*request));
}

}  // namespace pw::helpers
