#include "lexiscan/page_recognition.hpp"

#include <iterator>

#include <leptonica/allheaders.h>

#include "common/image_limits.hpp"
#include "common/pix_image.hpp"
#include "lexiscan/ocr_file.hpp"
#include "lexiscan/page_ink.hpp"
#include "lexiscan/tile_blocks.hpp"
#include "lexiscan/tile_grid.hpp"
#include "records/lexiscan_command_line.hpp"

namespace pw::helpers {
namespace {

constexpr int kTileFactor = 5;
// Pages this wide or wider are read as they are. Narrower pages of at least kWebWidth are web
// copies shrunk from print: they are read enlarged to kPrintWidth, where glyphs and the marks of
// texture have the sizes the recognizer and the page rules were made for. Smaller images
// (crops, single words) are read as they are.
constexpr double kPrintWidth = 1000;
constexpr double kWebWidth = 560;

Result<std::vector<OcrBlock>> recognize_text(TesseractReader& reader, Pix* image, double offset_x = 0,
                                             double offset_y = 0, double scale = 1) {
  const std::vector<Observation> observations = TRY(reader.read(image));
  return blocks_from_observations(observations, image_width(image), image_height(image), offset_x, offset_y, scale);
}

// The whole page, a web-sized one enlarged first (see kPrintWidth); boxes in page pixels.
Result<std::vector<OcrBlock>> recognize_whole(TesseractReader& reader, Pix* page) {
  const double width = image_width(page);
  if (width >= kPrintWidth || width < kWebWidth) return recognize_text(reader, page);
  const float factor = static_cast<float>(kPrintWidth / width);
  const PixPtr large(pixScale(page, factor, factor));
  if (!large) return recognize_text(reader, page);
  // The scale of the enlargement as it came out in whole pixels.
  return recognize_text(reader, large.get(), 0, 0, double(image_width(large.get())) / width);
}

// Where the page holds text once its texture is painted out, in page pixels.
std::vector<BBox> text_areas_of(Pix* page) {
  const PixPtr copy = recognition_copy(page);
  std::vector<BBox> areas;
  if (!copy) return areas;
  for (const TextRegion& r : text_regions(copy.get()).regions) {
    areas.push_back(BBox{double(r.left), double(r.top), double(r.width()), double(r.height())});
  }
  return areas;
}

// Each tile cropped, enlarged and read in turn, so one enlarged tile is held at a time; a tile
// that cannot be cropped or enlarged is skipped. Only blocks of text stay (see tile_blocks.hpp).
Result<std::vector<OcrBlock>> recognize_tiles(TesseractReader& reader, Pix* page) {
  std::vector<OcrBlock> blocks;
  for (const Tile& tile : makeTiles(image_width(page), image_height(page), 2, 3, 60)) {
    PixPtr crop = crop_image(page, tile);
    if (!crop) continue;
    const int factor = largest_scale_within(tile.w, tile.h, kTileFactor, kRecognitionLimits);
    if (factor == 0) continue;
    PixPtr large = upscaleImage(crop.get(), factor);
    crop.reset();
    if (!large) continue;
    std::vector<OcrBlock> found = TRY(recognize_text(reader, large.get(), tile.x, tile.y, factor));
    blocks.insert(blocks.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return text_blocks_only(std::move(blocks), text_areas_of(page));
}

}  // namespace

Result<std::vector<OcrBlock>> recognize_page(TesseractReader& reader, Pix* page, std::string_view mode) {
  std::vector<OcrBlock> blocks =
      TRY(mode == kTiledOcrMode ? recognize_tiles(reader, page) : recognize_whole(reader, page));
  renumber_blocks(blocks);
  return blocks;
}

}  // namespace pw::helpers
