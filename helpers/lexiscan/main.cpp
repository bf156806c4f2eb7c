// lexiscan <image-path> <output-json> [mode] [language-profile]: recognises the text of one page
// image and writes the OCR JSON file; one summary line on standard output, on failure one line
// on standard error.
#include <cstdio>
#include <expected>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <omp.h>

#include "failure_line.hpp"
#include "image_limits.hpp"
#include "language_profile.hpp"
#include "ocr_file.hpp"
#include "output_file.hpp"
#include "pix_image.hpp"
#include "records/lexiscan_command_line.hpp"
#include "tesseract_reader.hpp"
#include "tile_grid.hpp"

namespace {

using namespace pw;
using namespace pw::helpers;

constexpr int kTileFactor = 5;

struct Failure {
  int status;
  std::string message;
};

Result<std::vector<OcrBlock>> recognizeText(TesseractReader& reader, Pix* image, double offset_x = 0,
                                            double offset_y = 0, double scale = 1) {
  const std::vector<Observation> observations = TRY(reader.read(image));
  return blocks_from_observations(observations, image_width(image), image_height(image), offset_x, offset_y, scale);
}

// Each tile cropped, enlarged and read in turn, so one enlarged tile is held at a time; a tile
// that cannot be cropped or enlarged is skipped.
Result<std::vector<OcrBlock>> recognize_tiles(TesseractReader& reader, Pix* page) {
  std::vector<OcrBlock> blocks;
  for (const Tile& tile : makeTiles(image_width(page), image_height(page), 2, 3, 60)) {
    PixPtr crop = crop_image(page, tile);
    if (!crop) continue;
    const int factor = largest_scale_within(tile.width, tile.height, kTileFactor, kRecognitionLimits);
    if (factor == 0) continue;
    PixPtr large = upscaleImage(crop.get(), factor);
    crop.reset();
    if (!large) continue;
    std::vector<OcrBlock> found = TRY(recognizeText(reader, large.get(), tile.left, tile.top, factor));
    blocks.insert(blocks.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return blocks;
}

std::string summary_line(std::size_t count, std::string_view mode, const std::vector<std::string>& languages) {
  std::string joined;
  for (const std::string& code : languages) joined += (joined.empty() ? "" : ",") + code;
  return fmt::format("OCR blocks: {} mode: {} languages: {}\n", count, mode, joined);
}

// The page as 32 bpp RGB.
Result<PixPtr> load_page(const std::string& path) {
  auto loaded = load_image(path, kRecognitionLimits);
  if (!loaded && loaded.error().error == LoadError::TooLarge) {
    return fail(too_large_text("read", path, loaded.error().width, loaded.error().height, kRecognitionLimits));
  }
  PixPtr page = loaded ? flatten_to_rgb(loaded->get()) : nullptr;
  if (!page) return fail("Could not open image: " + path);
  return page;
}

// The blocks of the page, whole or tile by tile, numbered in their final order.
Result<std::vector<OcrBlock>> recognize_page(Pix* page, const std::string& mode,
                                             const std::vector<std::string>& languages) {
  auto reader = TRY(TesseractReader::open(languages));
  std::vector<OcrBlock> blocks = TRY(mode == kTiledOcrMode ? recognize_tiles(*reader, page) : recognizeText(*reader, page));
  renumber_blocks(blocks);
  return blocks;
}

Status write_ocr_file(const std::string& path, const OcrFile& file) {
  const std::string encoded = TRY(encode_ocr_file(file));
  if (auto written = write_output_file(path, encoded); !written) return fail("Could not write OCR JSON: " + written.error());
  return ok();
}

// The summary line, or the exit status and message of the failure.
std::expected<std::string, Failure> run(const std::vector<std::string>& args) {
  const auto parsed = parse_lexiscan_arguments(args);
  if (!parsed) return std::unexpected(Failure{2, std::string(kLexiscanUsage)});
  const OcrRequest& arguments = *parsed;
  auto page = load_page(arguments.image_path);
  if (!page) return std::unexpected(Failure{1, page.error()});
  const std::vector<std::string> languages = languages_or_default(arguments.language_profile);
  auto blocks = recognize_page(page->get(), arguments.mode, languages);
  if (!blocks) return std::unexpected(Failure{1, blocks.error()});
  const std::size_t count = blocks->size();
  const OcrFile file{static_cast<double>(image_width(page->get())), static_cast<double>(image_height(page->get())),
                     std::move(*blocks)};
  if (auto written = write_ocr_file(arguments.output_path, file); !written) {
    return std::unexpected(Failure{1, written.error()});
  }
  return summary_line(count, arguments.mode, languages);
}

}  // namespace

int main(int argc, char** argv) {
  // Tesseract's OpenMP regions run on this thread alone: its helper threads spin while idle,
  // doubling the CPU a page costs for little gain, and starve when several helpers run at once.
  omp_set_max_active_levels(0);
  silence_leptonica();
  const auto result = [&]() -> std::expected<std::string, Failure> {
    try {
      return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {  // running out of memory inside Tesseract
      return std::unexpected(Failure{1, std::string("Text recognition failed: ") + e.what()});
    }
  }();
  if (!result) return report_failure(result.error().message, result.error().status);
  std::fputs(result->c_str(), stdout);
  return 0;
}
