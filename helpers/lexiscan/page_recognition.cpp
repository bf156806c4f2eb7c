#include "lexiscan/page_recognition.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <leptonica/allheaders.h>

#include "common/crop_rectangle.hpp"
#include "common/image_limits.hpp"
#include "common/pix_image.hpp"
#include "lexiscan/ocr_file.hpp"
#include "lexiscan/page_ink.hpp"
#include "lexiscan/page_turn.hpp"
#include "lexiscan/tile_blocks.hpp"
#include "lexiscan/tile_grid.hpp"
#include "records/lexiscan_command_line.hpp"

namespace pw::helpers {
namespace {

constexpr int kTileFactor = 5;
// Pages this wide or wider are read as they are. Narrower pages of at least kWebWidth are web
// copies shrunk from print: they are read enlarged to kPrintWidth, where glyphs and the marks of
// texture have the sizes the recognizer and the page rules were made for. Smaller images
// (crops, single words) are read at their size, padded with their ground.
constexpr double kPrintWidth = 1000;
constexpr double kWebWidth = 560;
// A web copy, shrunk and compressed, comes out soft when enlarged: thin strokes of letters and
// of screentone and hatching lose so much contrast that they break up into specks, which pass
// for neither texture nor text and are read as stray glyphs. It is sharpened as it is enlarged.
constexpr float kWebSharpening = 1.2f;
constexpr int kWebSharpeningWidth = 2;

Result<std::vector<OcrBlock>> recognize_text(TesseractReader& reader, Pix* image, double offset_x = 0,
                                             double offset_y = 0, double scale = 1) {
  const std::vector<Observation> observations = TRY(reader.read(image));
  return blocks_from_observations(observations, image_width(image), image_height(image), offset_x, offset_y, scale);
}

// Ground added on every side of a crop (an image narrower than kWebWidth): a share of its
// shorter side, within bounds, so letters at its edges lie on ground as on a page.
constexpr int kLeastMargin = 16;
constexpr int kMostMargin = 64;

// The page as it is read: a web-sized page enlarged to kPrintWidth, a crop padded with its
// ground, and the turn that levels a page (read straightened, see TesseractReader::read).
struct ReadImage {
  PixPtr image;
  double scale = 1;    // the enlargement as it came out in whole pixels
  int margin = 0;      // page pixels of ground added on every side
  double degrees = 0;  // the turn that levels the page
};

// The median grey of the image's outermost pixels: the ground of a crop between its letters.
l_uint32 edge_ground(Pix* gray) {
  const int w = pixGetWidth(gray), h = pixGetHeight(gray);
  std::vector<l_uint32> edge;
  const auto add = [&](int x, int y) {
    l_uint32 value = 255;
    pixGetPixel(gray, x, y, &value);
    edge.push_back(value);
  };
  for (int x = 0; x < w; ++x) add(x, 0), add(x, h - 1);
  for (int y = 0; y < h; ++y) add(0, y), add(w - 1, y);
  const auto middle = edge.begin() + std::ptrdiff_t(edge.size() / 2);
  std::ranges::nth_element(edge, middle);
  return *middle;
}

ReadImage padded_crop(Pix* page) {
  const int margin = std::clamp(std::min(image_width(page), image_height(page)) / 2, kLeastMargin, kMostMargin);
  const PixPtr gray(pixConvertTo8(page, 0));
  PixPtr padded(gray ? pixAddBorder(gray.get(), margin, edge_ground(gray.get())) : nullptr);
  if (!padded) return {PixPtr(pixClone(page))};
  return {std::move(padded), 1, margin};
}

ReadImage read_image(Pix* page) {
  const double width = image_width(page);
  if (width < kWebWidth) return padded_crop(page);
  ReadImage read{PixPtr(pixClone(page)), 1, 0, straightening_turn(page)};
  if (width >= kPrintWidth) return read;
  const float factor = static_cast<float>(kPrintWidth / width);
  if (PixPtr large{pixScaleGeneral(page, factor, factor, kWebSharpening, kWebSharpeningWidth)}) {
    read.scale = double(image_width(large.get())) / width;
    read.image = std::move(large);
  }
  return read;
}

// The whole page, read as read_image prepares it; boxes in page pixels, within the page.
Result<std::vector<OcrBlock>> recognize_whole(TesseractReader& reader, Pix* page) {
  const ReadImage read = read_image(page);
  const std::vector<Observation> observations = TRY(reader.read(
      read.image.get(), {.straightening_degrees = read.degrees, .one_block = read.margin > 0, .soft = read.scale > 1}));
  std::vector<OcrBlock> blocks;
  for (OcrBlock& block :
       blocks_from_observations(observations, image_width(read.image.get()), image_height(read.image.get()),
                                -read.margin, -read.margin, read.scale)) {
    const auto inside = clip_to_image(block.bbox, image_width(page), image_height(page));
    if (!inside) continue;
    block.bbox = *inside;
    blocks.push_back(std::move(block));
  }
  return blocks;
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
