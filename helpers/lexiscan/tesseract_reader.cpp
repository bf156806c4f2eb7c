#include "tesseract_reader.hpp"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>

#include "cjk_spacing.hpp"
#include "core/text.hpp"
#include "line_merge.hpp"
#include "pix_image.hpp"
#include "quiet_stderr.hpp"
#include "tesseract_models.hpp"

namespace pw::helpers {
namespace {

// Marks larger than this share of the image's shorter side are no glyphs.
constexpr int kLargestGlyphDivisor = 12;
// An outline's ink covers little of its box; a glyph's, more.
constexpr double kOutlineDensity = 0.12;
constexpr double kStrokeDensity = 0.15;
// What a further pass over the leftovers must reach to count as text.
constexpr float kLeftoverConfidence = 0.85f;
constexpr std::size_t kLeftoverLetters = 2;
// Pixels around a layout region when it is read on its own.
constexpr int kRegionPadding = 6;

// A text region of the page layout, in pixels of the image read.
struct Region {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool vertical = false;

  bool column_shaped() const { return (bottom - top) > 1.5 * (right - left); }
};

std::string line_text(char* raw) {
  std::string text = remove_cjk_word_spaces(trim(raw ? raw : ""));
  delete[] raw;
  return text;
}

std::vector<ReadLine> collect_lines(tesseract::TessBaseAPI& api) {
  std::vector<ReadLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return lines;
  do {
    if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
    std::string text = line_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
    if (text.empty()) continue;
    int l = 0, t = 0, r = 0, b = 0;
    it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b);
    lines.push_back(ReadLine{std::move(text), it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f,
                             Rect{double(l), double(t), double(r - l), double(b - t)}});
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return lines;
}

double ink_density(Pix* part, int width, int height) {
  l_int32 ink = 0;
  pixCountPixels(part, &ink, nullptr);
  return static_cast<double>(ink) / (static_cast<double>(width) * height);
}

// Calls visit(part, x, y, w, h) for every 8-connected mark of a binary image.
template <class Visit>
void for_each_mark(Pix* binary, Visit visit) {
  Pixa* parts = nullptr;
  Boxa* boxes = pixConnComp(binary, &parts, 8);
  for (int i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
    PixPtr part(pixaGetPix(parts, i, L_CLONE));
    visit(part.get(), x, y, w, h);
  }
  boxaDestroy(&boxes);
  pixaDestroy(&parts);
}

// A grey copy with the thin outlines of bubbles and panels painted out (with their anti-aliased
// rim), so the page layout finds the text inside them.
PixPtr recognition_copy(Pix* image) {
  PixPtr gray(pixConvertTo8(image, 0));
  PixPtr binary(pixThresholdToBinary(gray.get(), 128));
  const int largest = std::max(60, std::min(pixGetWidth(image), pixGetHeight(image)) / kLargestGlyphDivisor);
  for_each_mark(binary.get(), [&](Pix* part, int x, int y, int w, int h) {
    if ((w < largest && h < largest) || ink_density(part, w, h) >= kOutlineDensity) return;
    PixPtr framed(pixAddBorder(part, 2, 0));
    PixPtr rim(pixDilateBrick(nullptr, framed.get(), 5, 5));
    pixPaintThroughMask(gray.get(), rim.get(), x - 2, y - 2, 255);
  });
  return gray;
}

// The glyph-sized ink that no read line covers; screentone dots, hatching and large shapes are
// left out. Null when nothing is left.
PixPtr leftover_ink(Pix* copy, const std::vector<ReadLine>& lines) {
  PixPtr binary(pixThresholdToBinary(copy, 128));
  for (const ReadLine& line : lines) {
    Box* box = boxCreate(static_cast<int>(line.box.left) - 2, static_cast<int>(line.box.top) - 2,
                         static_cast<int>(line.box.width) + 4, static_cast<int>(line.box.height) + 4);
    pixClearInRect(binary.get(), box);
    boxDestroy(&box);
  }
  const int side = std::min(pixGetWidth(copy), pixGetHeight(copy));
  const int smallest = std::max(6, side / 150);
  const int largest = side / 4;
  PixPtr kept(pixCreateTemplate(binary.get()));
  int count = 0;
  for_each_mark(binary.get(), [&](Pix* part, int x, int y, int w, int h) {
    const int longer = std::max(w, h);
    if (longer < smallest || longer > largest) return;
    if (longer >= 3 * smallest && ink_density(part, w, h) < kStrokeDensity) return;
    pixRasterop(kept.get(), x, y, w, h, PIX_PAINT, part, 0, 0);
    ++count;
  });
  return count > 0 ? std::move(kept) : nullptr;
}

std::vector<Region> layout_regions(tesseract::TessBaseAPI& api) {
  std::vector<Region> regions;
  api.SetPageSegMode(tesseract::PSM_AUTO);
  std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
  if (!it) return regions;
  do {
    if (!PTIsTextType(it->BlockType())) continue;
    Region region;
    it->BoundingBox(tesseract::RIL_BLOCK, &region.left, &region.top, &region.right, &region.bottom);
    tesseract::Orientation orientation;
    tesseract::WritingDirection direction;
    tesseract::TextlineOrder order;
    float deskew = 0;
    it->Orientation(&orientation, &direction, &order, &deskew);
    region.vertical =
        it->BlockType() == tesseract::PT_VERTICAL_TEXT || direction == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM;
    regions.push_back(region);
  } while (it->Next(tesseract::RIL_BLOCK));
  return regions;
}

// Confidence of a reading, each line weighted by its number of characters.
float mean_confidence(const std::vector<ReadLine>& lines) {
  double sum = 0, weight = 0;
  for (const ReadLine& line : lines) {
    const double n = static_cast<double>(code_point_count(line.text));
    sum += line.confidence * n;
    weight += n;
  }
  return weight > 0 ? static_cast<float>(sum / weight) : 0.0f;
}

std::vector<std::string> missing_models(const std::vector<std::string>& wanted, const std::vector<std::string>& loaded) {
  std::vector<std::string> missing;
  for (const std::string& model : wanted) {
    if (std::ranges::find(loaded, model) == loaded.end()) missing.push_back(model);
  }
  return missing;
}

std::string missing_models_text(const std::vector<std::string>& missing) {
  std::string models, packages;
  for (const std::string& model : missing) {
    models += (models.empty() ? "" : ", ") + model;
    packages += " " + package_of_model(model);
  }
  return "Tesseract language data not installed: " + models + " (install" + packages + ")";
}

}  // namespace

struct TesseractReader::Engine {
  tesseract::TessBaseAPI api;
  bool reads_columns = false;  // a vertical model is loaded

  std::vector<ReadLine> read_region(Pix* image, const Region& region, bool as_column) {
    const int l = std::max(0, region.left - kRegionPadding);
    const int t = std::max(0, region.top - kRegionPadding);
    const int r = std::min(pixGetWidth(image), region.right + kRegionPadding);
    const int b = std::min(pixGetHeight(image), region.bottom + kRegionPadding);
    api.SetPageSegMode(as_column ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_BLOCK);
    api.SetImage(image);
    api.SetRectangle(l, t, r - l, b - t);
    if (api.Recognize(nullptr) != 0) return {};
    return collect_lines(api);
  }

  // A region the layout calls vertical is read as columns. A column-shaped one it calls
  // horizontal is read both ways when columns can be read, and the surer reading is kept.
  std::vector<ReadLine> read_layout_region(Pix* image, const Region& region) {
    if (!reads_columns) return read_region(image, region, false);
    if (region.vertical) return read_region(image, region, true);
    std::vector<ReadLine> rows = read_region(image, region, false);
    if (!region.column_shaped()) return rows;
    std::vector<ReadLine> columns = read_region(image, region, true);
    return mean_confidence(columns) > mean_confidence(rows) ? columns : rows;
  }

  // Sparse-text reading of what the layout left, keeping only confident lines with letters.
  std::vector<ReadLine> read_leftovers(Pix* copy, const std::vector<ReadLine>& lines) {
    PixPtr rest = leftover_ink(copy, lines);
    if (!rest) return {};
    api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    api.SetImage(rest.get());
    if (api.Recognize(nullptr) != 0) return {};
    std::vector<ReadLine> found = collect_lines(api);
    std::erase_if(found, [](const ReadLine& line) {
      return line.confidence < kLeftoverConfidence || letters_and_digits(line.text) < kLeftoverLetters;
    });
    return found;
  }
};

TesseractReader::TesseractReader(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
TesseractReader::~TesseractReader() = default;

Result<std::unique_ptr<TesseractReader>> TesseractReader::open(const std::vector<std::string>& locale_codes) {
  const ModelSelection selection = TRY(select_models(locale_codes));
  std::vector<std::string> wanted = selection.models;
  wanted.insert(wanted.end(), selection.vertical_models.begin(), selection.vertical_models.end());
  auto engine = std::make_unique<Engine>();
  engine->reads_columns = !selection.vertical_models.empty();
  // Tesseract's own messages go to its debug file, not to standard error.
  const std::vector<std::string> names{"debug_file"};
  const std::vector<std::string> values{"/dev/null"};
  int status = -1;
  {
    QuietStandardError quiet;
    status = engine->api.Init(nullptr, join_models(wanted).c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                              &values, false);
  }
  std::vector<std::string> loaded;
  if (status == 0) engine->api.GetLoadedLanguagesAsVector(&loaded);
  if (const auto missing = missing_models(wanted, loaded); !missing.empty()) return fail(missing_models_text(missing));
  return std::unique_ptr<TesseractReader>(new TesseractReader(std::move(engine)));
}

Result<std::vector<Observation>> TesseractReader::read(Pix* image) {
  QuietStandardError quiet;
  PixPtr copy = recognition_copy(image);
  if (!copy) return fail("Text recognition failed: the image could not be prepared");
  engine_->api.SetImage(copy.get());
  std::vector<ReadLine> lines;
  for (const Region& region : layout_regions(engine_->api)) {
    std::vector<ReadLine> read = engine_->read_layout_region(copy.get(), region);
    lines.insert(lines.end(), read.begin(), read.end());
  }
  add_unseen_lines(lines, engine_->read_leftovers(copy.get(), lines), 0.5);

  const double w = pixGetWidth(image), h = pixGetHeight(image);
  std::vector<Observation> observations;
  for (const ReadLine& line : lines) {
    observations.push_back(Observation{Candidate{line.text, line.confidence}, normalize_pixel_box(line.box, w, h)});
  }
  return observations;
}

}  // namespace pw::helpers
