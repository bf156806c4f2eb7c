#include "lexiscan/tesseract_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <future>
#include <optional>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "common/pix_image.hpp"
#include "common/quiet_stderr.hpp"
#include "core/text.hpp"
#include "lexiscan/cjk_spacing.hpp"
#include "lexiscan/column_text.hpp"
#include "lexiscan/ink_runs.hpp"
#include "lexiscan/line_merge.hpp"
#include "lexiscan/page_ink.hpp"
#include "lexiscan/page_turn.hpp"
#include "lexiscan/reading_script.hpp"
#include "lexiscan/tesseract_models.hpp"
#include "lexiscan/text_direction.hpp"
#include "lexiscan/word_fragments.hpp"

namespace pw::helpers {
namespace {

// What a further pass over the leftovers must reach to count as text.
constexpr float kLeftoverConfidence = 0.85f;
constexpr std::size_t kLeftoverLetters = 2;
// Lines of a region read with less confidence are art read as text; on a soft page, whose art
// compression breaks into bits that read as glyphs more surely, the bar is higher.
constexpr float kLeastConfidence = 0.3f;
constexpr float kLeastSoftConfidence = 0.4f;
// Columns of a region read with less than this share of the confidence of its surest column
// are texture beside the text (specks beside a haloed column read as a column of their own).
constexpr float kLeastShareOfSurest = 0.5f;
// A line of one or two letters must be surer: crossing strokes read as "X" or "N".
constexpr std::size_t kFewLetters = 2;
constexpr float kSureFewLetters = 0.8f;
// Pixels around a region when it is read on its own.
constexpr int kRegionPadding = 6;
// A region this much longer one way than the other is read only that way.
constexpr double kClearShape = 2.5;
// Columns this much taller than wide are columns, unless the recognizer is unsure of them.
constexpr double kColumnShape = 1.5;
constexpr float kSureColumns = 0.6f;
// What a reading in rows of CJK text, of a block set in rows, may lack in confidence and still
// win: texture beside haloed columns can make columns look like rows, so the columns are read
// all the same, and Latin letters read across columns get no lead.
constexpr float kRowsLead = 0.15f;
// A column is no wider than this many typical glyphs; a wider run of ink is two columns.
constexpr double kWidestColumn = 1.8;
// A run this many glyphs wide, emptied in its middle to this share of its median count, is two
// columns close side by side.
constexpr double kPairedColumns = 1.4;
constexpr double kPairGap = 0.25;
// Places of a block of columns with less ink than this share of its strong places are texture
// left between or beside haloed columns; the faint edges of a column's glyphs, up to this many
// pixels wide, are given back.
constexpr double kFaintInk = 0.2;
constexpr int kColumnEdge = 3;
// A run of ink in a block of columns narrower than this share of the typical one is furigana (small
// kana beside a column, about half its size).
constexpr double kRubyWidth = 0.6;
// A column of a soft page this much wider than the surest column of its block may hold bits of
// texture beside its glyphs (or have its edge in the texture and cut its glyphs): it is also read
// as wide as the surest at either of its edges, and the surest of the three readings is kept.
constexpr double kWideColumn = 1.25;
// A column of a bubble sure of its columns, with this many glyphs and a width this close to its
// surest column's (a share of it), is kept however unsure.
constexpr std::size_t kLeastColumnGlyphs = 3;
constexpr double kColumnWidthSpread = 0.2;
// A Latin word this short may be as many bold CJK glyphs ("RikS" for three), and is read
// again as CJK text.
constexpr std::size_t kShortLatin = 4;
// A column shorter than this many glyphs holds two at most.
constexpr double kShortColumn = 2.6;
// A gap between the glyphs of a column at least this share of its width is a word space.
constexpr double kColumnWordSpace = 0.6;
// A reading in rows mostly of CJK text this sure is never beaten by the Latin one.
constexpr float kSureCjk = 0.6f;
// A region shorter both ways than this many glyphs holds one: it reads the same either way and
// is read in rows alone.
constexpr double kOneGlyph = 1.6;
// A region no taller than this many glyphs is one line in rows; pieces of one line lie no further
// apart than this many times their height.
constexpr double kOneLine = 1.8;
constexpr double kPiecesGap = 3;
// Lines or columns thinner than this (pixels) are read enlarged twice.
constexpr int kSmallText = 32;
// A column read with fewer glyphs than the first share of its length in glyphs, or more than the
// second, is read again at the other scale; that reading, if this sure and with glyphs nearer
// their number, is kept.
constexpr double kShortReading = 0.75;
constexpr double kLongReading = 1.3;
constexpr float kSureReading = 0.8f;
// A haloed column (see read_soft_column) is read at each of these scales, and with grey up to this
// level taken as ink: compression leaves thin strokes and sound marks faint, and which of them the
// recognizer keeps sways the glyph.
constexpr double kHaloedScales[] = {1, 2, 3};
constexpr int kBoldInk = 190;
// A column the halo copy leaves as it is (a bubble's), read less surely than this, is read the same
// several ways: at web size a dense pair of glyphs can come out as others ("准走有" for "準備"),
// and the recognizer knows it.
constexpr float kSureClearColumn = 0.8f;
// Such a column is also read on the halo copy with its ends this many pixels further out at each
// scale: texture beside it sways where its ends are found, and they can cut its first or last
// glyph ("はずたと" for "はずだ").
constexpr int kHaloedEndReach = 4;
// Only a column this many glyphs long is read turned (see read_columns): a short one read as
// one line can come apart into glyphs read as lines of their own.
constexpr double kLeastTurnedGlyphs = 4;

// How much a crop of text `text_size` pixels thick is enlarged to be read.
double scale_for(int text_size) { return text_size < kSmallText ? 2 : 1; }

// A line in rows of a soft page is found where its profile counts at least this share of its
// strong count; its letters reach this share of that core's height above and below it. A region
// at least this much taller than that band holds texture beside the line; a core thinner than
// this share of the typical glyph is a streak of texture.
constexpr double kLineCore = 0.5;
constexpr double kLeastLineCore = 0.25;
constexpr double kLineReach = 0.5;
constexpr double kTallerThanBand = 1.25;

// The letters of a text less its prolonged sound marks ("ー") that follow no letter (at its start,
// after a space or another one): a level stroke of texture reads as one, a word has none there.
std::size_t letters_but_stray_prolonging(std::string_view text) {
  std::size_t stray = 0;
  char32_t before = U' ';
  for (const char32_t c : utf8_to_utf32(text)) {
    const bool prolonging = c == U'\u30FC' || c == U'\uFF70';
    if (prolonging && (is_white_space(before) || before == U'\u30FC' || before == U'\uFF70')) ++stray;
    before = c;
  }
  const std::size_t letters = letters_and_digits(text);
  return letters - std::min(letters, stray);
}

BBox box_of(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  int l = 0, t = 0, r = 0, b = 0;
  it.BoundingBox(level, &l, &t, &r, &b);
  return BBox{double(l), double(t), double(r - l), double(b - t)};
}

// A line's text as Chinese and Japanese are set (see cjk_spacing.hpp).
std::string cjk_set(std::string_view text) { return remove_cjk_word_spaces(full_width_marks(text)); }

std::string line_text(char* raw) {
  std::string text = cjk_set(trim(raw ? raw : ""));
  delete[] raw;
  return text;
}

// A column's confidence: the recognizer gives a line its least sure word's, and in a column every
// glyph is a word, so one rare glyph would make a clear column look like texture.
float mean_word_confidence(const std::vector<ReadWord>& words) {
  double sum = 0;
  for (const ReadWord& word : words) sum += word.confidence;
  return static_cast<float>(sum / static_cast<double>(words.size()));
}

// The words of the iterator's current line, each with its symbols, as far as the line's end;
// the iterator is left on the line's last word.
std::vector<ReadWord> line_words(tesseract::ResultIterator& it) {
  std::vector<ReadWord> words;
  for (;;) {
    if (!it.Empty(tesseract::RIL_WORD)) {
      ReadWord word;
      std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
      word.text = text ? text.get() : "";
      word.confidence = it.Confidence(tesseract::RIL_WORD) / 100.0f;
      word.box = box_of(it, tesseract::RIL_WORD);
      tesseract::ResultIterator symbols(it);
      do {
        std::unique_ptr<char[]> glyph(symbols.GetUTF8Text(tesseract::RIL_SYMBOL));
        word.symbols.push_back(ReadSymbol{glyph ? glyph.get() : "", symbols.Confidence(tesseract::RIL_SYMBOL) / 100.0f,
                                          box_of(symbols, tesseract::RIL_SYMBOL)});
      } while (!symbols.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
               symbols.Next(tesseract::RIL_SYMBOL));
      words.push_back(std::move(word));
    }
    if (it.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) || !it.Next(tesseract::RIL_WORD)) break;
  }
  return words;
}

// The lines of the last recognition; in rows, fragments of texture at a line's ends or
// between its words are left out (see without_fragments), and the line is as sure as the
// words that stay; a column is as sure as its glyphs are on average.
std::vector<ReadLine> collect_lines(tesseract::TessBaseAPI& api, bool in_rows) {
  std::vector<ReadLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return lines;
  do {
    if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
    BBox box = box_of(*it, tesseract::RIL_TEXTLINE);
    float confidence = it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f;
    std::string text = line_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
    tesseract::ResultIterator words_it(*it);
    const std::vector<ReadWord> words = line_words(words_it);
    if (in_rows) {
      const KeptWords kept = without_fragments(words);
      // The line's box without the fragments left out: it is where the translation goes.
      if (kept.changed) text = cjk_set(kept.text), confidence = kept.confidence, box = kept.box;
    } else {
      text = upright_hangul_marks(cjk_set(column_text(words, kColumnWordSpace * box.w)));
      if (!words.empty()) confidence = mean_word_confidence(words);
    }
    if (text.empty()) continue;
    lines.push_back(ReadLine{std::move(text), confidence, box});
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return lines;
}

// The letters and digits of the lines.
std::size_t glyph_count(const std::vector<ReadLine>& lines) {
  std::size_t n = 0;
  for (const ReadLine& line : lines) n += letters_and_digits(line.text);
  return n;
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

std::vector<std::string> missing_models(const std::vector<std::string>& wanted,
                                        const std::vector<std::string>& loaded) {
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

// Regions may overlap where their marks interleave, so one line can be read twice: of two
// lines that mostly overlap the one with more characters stays.
void keep_longer(std::vector<ReadLine>& lines, ReadLine line) {
  const auto same =
      std::ranges::find_if(lines, [&](const ReadLine& kept) { return overlap_of_smaller(kept.box, line.box) > 0.5; });
  if (same == lines.end()) lines.push_back(std::move(line));
  else if (code_point_count(line.text) > code_point_count(same->text)) *same = std::move(line);
}

// A reading of one region: its lines and how sure the recognizer was of them.
struct Reading {
  std::vector<ReadLine> lines;
  float confidence = 0;
  bool in_columns = false;
  bool every_scale = false;  // a column's reading chosen among readings at each scale
};

Reading reading_of(std::vector<ReadLine> lines) {
  const float confidence = mean_confidence(lines);
  return {std::move(lines), confidence};
}

// The text of a reading of one column crop: its lines top to bottom, without the stray marks at
// its start.
std::string column_reading_text(std::vector<ReadLine>& lines) {
  std::string text;
  in_column_order(lines);
  for (const ReadLine& line : lines) text += line.text;
  return without_leading_stray_marks(text);
}

// Whether the halo copy leaves the region as it is on the page: no halo lies in it.
bool same_region(Pix* image, Pix* halo_copy, const TextRegion& region) {
  if (!halo_copy) return true;
  Box* box = boxCreate(region.left, region.top, region.width(), region.height());
  const PixPtr a(pixClipRectangle(image, box, nullptr)), b(pixClipRectangle(halo_copy, box, nullptr));
  boxDestroy(&box);
  l_int32 same = 1;
  if (a && b) pixEqual(a.get(), b.get(), &same);
  return same;
}

// The crop read with grey up to kBoldInk as ink, on white.
PixPtr bold_ink(Pix* crop) {
  const PixPtr binary(crop ? pixThresholdToBinary(crop, kBoldInk) : nullptr);
  return PixPtr(binary ? pixConvertTo8(binary.get(), 0) : nullptr);
}

// The confidence a line of a region's reading must reach to be text, short of its glyphs: in
// columns, a share of the surest column's too.
float least_confidence(const std::vector<ReadLine>& lines, bool in_columns, bool soft) {
  const float surest = lines.empty() ? 0 : std::ranges::max(lines, {}, &ReadLine::confidence).confidence;
  return std::max(soft ? kLeastSoftConfidence : kLeastConfidence, in_columns ? kLeastShareOfSurest * surest : 0);
}

// The confidence of a reading in columns of a soft page as its reading in rows must beat it: over
// the columns sure enough to stay as text, when those are mostly CJK. Compression's bits of the
// texture beside haloed columns read as columns of stray glyphs too unsure to stay, and with them
// in, strokes of the texture read in rows as Latin letters ("HAL") won over the columns.
float confidence_of_text_columns(const std::vector<ReadLine>& lines) {
  const float least = least_confidence(lines, true, true);
  std::vector<ReadLine> kept;
  for (const ReadLine& line : lines) {
    if (line.confidence >= least) kept.push_back(line);
  }
  return mostly_cjk(kept) ? mean_confidence(kept) : mean_confidence(lines);
}

// A line of a region's reading that the recognizer is too unsure of to be text (see read_region):
// under the region's bar (see least_confidence), or of one or two letters and not sure of them.
bool unsure_line(const ReadLine& line, float least) {
  return line.confidence < least ||
         (letters_but_stray_prolonging(line.text) <= kFewLetters && line.confidence < kSureFewLetters);
}

// The letters of the lines of a reading that stay as text, each weighted by its line's confidence.
double letters_kept(const std::vector<ReadLine>& lines, bool in_columns, bool soft) {
  const float least = least_confidence(lines, in_columns, soft);
  double weight = 0;
  for (const ReadLine& line : lines) {
    if (!unsure_line(line, least) && fills_its_box(line))
      weight += line.confidence * double(letters_and_digits(line.text));
  }
  return weight;
}

// The region with padding, within the image.
TextRegion padded_region(Pix* image, const TextRegion& region) {
  return {std::max(0, region.left - kRegionPadding), std::max(0, region.top - kRegionPadding),
          std::min(pixGetWidth(image), region.right + kRegionPadding),
          std::min(pixGetHeight(image), region.bottom + kRegionPadding)};
}

// The median width of the runs, the larger of a middle two: a column beside its furigana.
int typical_width(const std::vector<Span>& runs) {
  std::vector<int> widths;
  for (const Span& run : runs) widths.push_back(run.length());
  if (widths.empty()) return 0;
  const auto middle = widths.begin() + std::ptrdiff_t(widths.size() / 2);
  std::ranges::nth_element(widths, middle);
  return *middle;
}

// The typical width of the runs that are no furigana, the widest left out (it may hold texture
// beside its column); 0 for fewer than two.
int width_beside_widest(const std::vector<Span>& runs, int typical) {
  std::vector<Span> columns;
  for (const Span& run : runs) {
    if (run.length() >= kRubyWidth * typical) columns.push_back(run);
  }
  if (columns.size() < 2) return 0;
  columns.erase(std::ranges::max_element(columns, {}, &Span::length));
  return typical_width(columns);
}

// The columns of a vertical region from right to left, each cut down to its own ink; runs much
// narrower than the typical one are furigana beside a column, no part of the text.
std::vector<TextRegion> columns_of(Pix* copy, const TextRegion& region, int glyph_size) {
  std::vector<TextRegion> columns;
  const std::vector<int> profile = ink_profile(copy, region, true);
  const int least_gap = std::max(3, glyph_size / 6);
  std::vector<Span> runs = split_wide_runs(column_runs(without_faint_ink(profile, least_gap, kFaintInk), least_gap),
                                           profile, int(kWidestColumn * glyph_size));
  runs = split_parted_runs(std::move(runs), profile, int(kPairedColumns * glyph_size), kPairGap);
  int typical = typical_width(runs);
  // Short lines of glyphs set in rows line up in runs too, of widths as various as their glyphs.
  if (const int column = width_beside_widest(runs, typical); column > 0 && region.height() >= kShortColumn * column) {
    runs = cut_texture_beside_columns(std::move(runs), profile, column);
    typical = typical_width(runs);
  }
  runs = widened_over_ink(std::move(runs), profile, kColumnEdge);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->length() < kRubyWidth * typical) continue;
    TextRegion column{region.left + run->begin, region.top, region.left + run->end, region.bottom};
    const std::vector<Span> rows = ink_runs(ink_profile(copy, column, false), 1);
    if (rows.empty()) continue;
    column.bottom = column.top + rows.back().end;
    column.top += rows.front().begin;
    columns.push_back(column);
  }
  return columns;
}

// Two regions, `right` then `left`, that are pieces of one line in rows: a word between them was
// lost to the art or spaced wide. Each is wider than tall and a line high, they share most of their
// height, and lie close side by side.
bool pieces_of_a_line(const TextRegion& right, const TextRegion& left, int glyph_size) {
  const int taller = std::max(right.height(), left.height());
  const int shared = std::min(right.bottom, left.bottom) - std::max(right.top, left.top);
  const int gap = right.left - left.right;
  return right.width() > right.height() && left.width() > left.height() && taller <= kOneLine * glyph_size &&
         2 * shared >= taller && gap >= 0 && gap <= kPiecesGap * taller;
}

// Columns of two glyphs or fewer, a glyph being as wide as the widest column (glyphs of two
// parts side by side make narrow ones): short lines of CJK text set in rows line up in such
// columns too, and their gaps tell rows from columns no better.
bool short_columns(const std::vector<TextRegion>& columns) {
  if (columns.empty()) return false;
  const int glyph = std::ranges::max(columns, {}, &TextRegion::width).width();
  return std::ranges::all_of(columns, [&](const TextRegion& c) { return c.height() < kShortColumn * glyph; });
}

struct Api {
  std::unique_ptr<tesseract::TessBaseAPI> api;
  std::vector<std::string> loaded;

  // Tesseract's own messages go to its debug file; what model loading prints to standard error
  // is for the caller to quieten (see TesseractReader::open).
  static Api open(const std::string& models) {
    Api out{std::make_unique<tesseract::TessBaseAPI>(), {}};
    const std::vector<std::string> names{"debug_file"};
    const std::vector<std::string> values{"/dev/null"};
    if (out.api->Init(nullptr, models.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0) {
      out.api->GetLoadedLanguagesAsVector(&out.loaded);
    }
    return out;
  }

  // The lines of a region; text smaller than the recognizer's models were trained on is
  // read enlarged twice. A region read `alone` is padded with white, not with the page around
  // it, so nothing of a neighbouring column close by is read with it; one read `turned` too
  // (see read_crop).
  std::vector<ReadLine> read(Pix* image, const TextRegion& region, tesseract::PageSegMode mode, double scale,
                             bool alone = false, bool turned = false) {
    const TextRegion r = padded_region(image, region);
    const bool in_rows = mode != tesseract::PSM_SINGLE_BLOCK_VERT_TEXT;
    api->SetPageSegMode(mode);
    if (scale == 1 && !alone) {
      api->SetImage(image);
      api->SetRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (api->Recognize(nullptr) != 0) return {};
      return collect_lines(*api, in_rows);
    }
    const TextRegion cut = alone ? region : r;
    Box* box = boxCreate(cut.left, cut.top, cut.width(), cut.height());
    PixPtr crop(pixClipRectangle(image, box, nullptr));
    boxDestroy(&box);
    if (alone) return read_alone(std::move(crop), cut, mode, scale, turned);
    return read_crop(std::move(crop), cut.left, cut.top, mode, scale, turned);
  }

  // A crop padded with white and read.
  std::vector<ReadLine> read_alone(PixPtr crop, const TextRegion& placed, tesseract::PageSegMode mode, double scale,
                                   bool turned = false) {
    if (crop) crop.reset(pixAddBorder(crop.get(), kRegionPadding, 255));
    return read_crop(std::move(crop), placed.left - kRegionPadding, placed.top - kRegionPadding, mode, scale, turned);
  }

  // A crop whose top left corner lies at x, y on the page, read enlarged `scale` times. A crop
  // `turned` is a column turned a quarter to the left, read as one line by the vertical models
  // (which read glyphs lying on their side); its lines take the crop's box.
  std::vector<ReadLine> read_crop(PixPtr crop, double x, double y, tesseract::PageSegMode mode, double scale,
                                  bool turned = false) {
    const bool in_rows = turned || mode != tesseract::PSM_SINGLE_BLOCK_VERT_TEXT;
    api->SetPageSegMode(turned ? tesseract::PSM_SINGLE_LINE : mode);
    const auto factor = static_cast<float>(scale);
    PixPtr large(crop && scale != 1 ? pixScaleGrayLI(crop.get(), factor, factor) : crop.release());
    if (large && turned) large.reset(pixRotateOrth(large.get(), 3));
    if (!large) return {};
    api->SetImage(large.get());
    if (api->Recognize(nullptr) != 0) return {};
    std::vector<ReadLine> lines = collect_lines(*api, in_rows);
    const double w = pixGetWidth(large.get()), h = pixGetHeight(large.get());
    for (ReadLine& line : lines) {
      line.box = turned ? BBox{x, y, h / scale, w / scale}
                        : BBox{x + line.box.x / scale, y + line.box.y / scale, line.box.w / scale, line.box.h / scale};
    }
    return lines;
  }
};

}  // namespace

// Three recognizers: `rows` with every model of the profile for horizontal text, `columns` with
// the vertical models for text in columns, and `latin` with the profile's models of scripts
// written only in rows, when the profile starts with one written in columns too: the first
// model of a list sways what the others read, so Latin captions on a Japanese page are read
// with the Latin model on its own as well.
struct TesseractReader::Engine {
  Api rows;
  std::optional<Api> columns;
  std::optional<Api> latin;
  bool right_to_left = false;  // columns come first: regions in a row are read from the right
  // The profile's models of scripts set in columns: the first model of a list also lets bold
  // CJK strokes pass for Latin ("BAAD!" for three glyphs).
  std::optional<Api> cjk;

  // Each line of a reading in rows that holds Latin letters too few for its room is read again
  // with the CJK models alone: a surer reading that is mostly CJK takes its place.
  void recheck_as_cjk(Pix* image, std::vector<ReadLine>& lines) {
    if (!cjk) return;
    for (ReadLine& line : lines) {
      const std::vector<ReadLine> one{line};
      if (mostly_cjk(one) || (fits_latin(one) && letters_and_digits(line.text) > kShortLatin)) continue;
      const BBox& b = line.box;
      const TextRegion region{int(b.x), int(b.y), int(b.x + b.w), int(b.y + b.h)};
      Reading other = reading_of(cjk->read(image, region, tesseract::PSM_SINGLE_LINE, scale_for(region.height())));
      if (other.lines.size() == 1 && mostly_cjk(other.lines) && other.confidence > line.confidence) {
        line.text = std::move(other.lines.front().text);
        line.confidence = other.confidence;
      }
    }
  }

  // Each run of ink across the region read as one line with the CJK models alone: the lines of a
  // block of bold CJK rows can run into each other when read as a block ("谁？" over "等一下！").
  Reading read_line_by_line(Pix* image, const TextRegion& region, const std::vector<Span>& runs) {
    std::vector<ReadLine> lines;
    for (const Span& run : runs) {
      const TextRegion line{region.left, region.top + run.begin, region.right, region.top + run.end};
      for (ReadLine& read : cjk->read(image, line, tesseract::PSM_SINGLE_LINE, scale_for(line.height())))
        lines.push_back(std::move(read));
    }
    return reading_of(std::move(lines));
  }

  // A region in rows: the Latin reading wins only where it is surer and, against a reading of
  // CJK text, holds letters as many as Latin has in that room; against a sure one it never does,
  // and is not made. CJK text of several lines is also read line by line, the surer kept.
  Reading read_rows(Pix* image, const TextRegion& region) {
    const std::vector<Span> lines = ink_runs(ink_profile(image, region, false), 2);
    const int size = lines.empty() ? region.height() : std::ranges::max(lines, {}, &Span::length).length();
    Reading best = reading_of(rows.read(image, region, tesseract::PSM_SINGLE_BLOCK, scale_for(size)));
    if (cjk && lines.size() >= 2 && mostly_cjk(best.lines)) {
      Reading by_line = read_line_by_line(image, region, lines);
      if (by_line.confidence > best.confidence) best = std::move(by_line);
    }
    if (latin && !(best.confidence >= kSureCjk && mostly_cjk(best.lines))) {
      Reading other = reading_of(latin->read(image, region, tesseract::PSM_SINGLE_BLOCK, scale_for(size)));
      if (other.confidence > best.confidence && (!mostly_cjk(best.lines) || fits_latin(other.lines)))
        best = std::move(other);
    }
    return best;
  }

  // A region of a soft page holding one line in rows with texture left above or below it (bits of
  // hatching beside a haloed line, read as letters, or making the recognizer drop words: "to snow"
  // for "It began to snow"), read again as the marks that lie mostly within the band of the line's
  // letters (see column_ink and lone_line_core), on white. Empty when the region is no such one.
  Reading read_line_band(Pix* image, const TextRegion& region, int glyph_size) {
    const std::optional<Span> core = lone_line_core(ink_profile(image, region, false), kLineCore);
    if (!core || core->length() < kLeastLineCore * glyph_size) return {};
    const int reach = int(kLineReach * core->length());
    const TextRegion band{region.left, std::max(region.top, region.top + core->begin - reach), region.right,
                          std::min(region.bottom, region.top + core->end + reach)};
    if (region.height() < kTallerThanBand * band.height()) return {};
    TextRegion placed;
    const PixPtr ink = column_ink(image, region, band, placed);
    const PixPtr framed(ink ? pixAddBorder(ink.get(), kRegionPadding, 255) : nullptr);
    if (!framed) return {};
    const TextRegion inside{kRegionPadding, kRegionPadding, kRegionPadding + placed.width(),
                            kRegionPadding + placed.height()};
    Reading read = read_rows(framed.get(), inside);
    for (ReadLine& line : read.lines) {
      line.box.x += placed.left - kRegionPadding;
      line.box.y += placed.top - kRegionPadding;
    }
    return read;
  }

  // A column of a soft page read as the marks that are mostly its own (see column_ink), less the
  // strokes of texture at its ends (see clear_strokes_at_column_ends), on the copy and, when
  // there is one and it differs there, on the copy that keeps the specks in halos (see
  // recognition_copy). Compression breaks the thin strokes of haloed letters into specks as it
  // does texture, and which of them go sways the reading either way, a glyph at a time: such a
  // haloed column is read on both copies at each scale, as it is and in bold (see kBoldInk), and on
  // the halo copy with its ends further out (see kHaloedEndReach), and the reading the others
  // agree with most is kept (see agreed_reading), each weighing as the square of its confidence.
  // It is as sure as the surer reading of the two copies at `scale`, which the choice of readings
  // of the region weighs. Read `turned`, the surer of the two is kept. A column the copies do not
  // differ on is read once, unless the recognizer is unsure of it (see kSureClearColumn): then it
  // is read the same several ways on the one copy, at its found ends.
  Reading read_soft_column(Pix* image, Pix* halo_copy, const TextRegion& region, const TextRegion& column, double scale,
                           bool turned) {
    const auto ink_on = [](Pix* copy, const TextRegion& area, const TextRegion& span, TextRegion& placed) {
      PixPtr ink = column_ink(copy, area, span, placed);
      if (ink) clear_strokes_at_column_ends(ink.get());
      return ink;
    };
    const auto read = [&](Pix* ink, const TextRegion& placed, double at) {
      return reading_of(columns->read_alone(PixPtr(ink ? pixClone(ink) : nullptr), placed,
                                            tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, at, turned));
    };
    TextRegion placed, halo_placed;
    const PixPtr ink = ink_on(image, region, column, placed);
    const PixPtr halo_ink = halo_copy ? ink_on(halo_copy, region, column, halo_placed) : nullptr;
    Reading best = read(ink.get(), placed, scale);
    l_int32 same = 1;
    if (ink && halo_ink) pixEqual(ink.get(), halo_ink.get(), &same);
    if (same && (turned || !ink || best.confidence >= kSureClearColumn || !same_region(image, halo_copy, region)))
      return best;
    std::vector<Reading> reads;
    reads.push_back(std::move(best));
    if (!same) reads.push_back(read(halo_ink.get(), halo_placed, scale));
    const float surer = std::max(reads.front().confidence, reads.back().confidence);
    if (turned) return std::move(reads.back().confidence > reads.front().confidence ? reads.back() : reads.front());
    std::vector<std::pair<Pix*, TextRegion>> copies{{ink.get(), placed}};
    if (!same) copies.emplace_back(halo_ink.get(), halo_placed);
    for (const auto& [crop, at] : copies) {
      const PixPtr bold = bold_ink(crop);
      for (const double each : kHaloedScales) {
        if (each != scale) reads.push_back(read(crop, at, each));
        reads.push_back(read(bold.get(), at, each));
      }
    }
    // Only a haloed column: a bubble's ends are found from clean ink.
    if (!same) {
      const int height = int(pixGetHeight(halo_copy));
      const auto longer = [&](const TextRegion& r) {
        return TextRegion{r.left, std::max(0, r.top - kHaloedEndReach), r.right,
                          std::min(height, r.bottom + kHaloedEndReach)};
      };
      TextRegion long_placed;
      const PixPtr long_ink = ink_on(halo_copy, longer(region), longer(column), long_placed);
      l_int32 same_length = 1;
      if (long_ink) pixEqual(long_ink.get(), halo_ink.get(), &same_length);
      if (!same_length) {
        const PixPtr bold = bold_ink(long_ink.get());
        for (const double each : kHaloedScales) {
          reads.push_back(read(long_ink.get(), long_placed, each));
          reads.push_back(read(bold.get(), long_placed, each));
        }
      }
    }
    std::vector<std::string> texts;
    std::vector<double> weights;
    for (Reading& r : reads) {
      texts.push_back(column_reading_text(r.lines));
      weights.push_back(double(r.confidence) * r.confidence);
    }
    Reading agreed = std::move(reads[agreed_reading(texts, weights)]);
    agreed.confidence = surer;
    agreed.every_scale = true;
    return agreed;
  }

  // One line per column, right to left, each read top to bottom on its own; on a soft page, as
  // the marks that are mostly the column's (see read_soft_column): compression leaves specks of
  // texture beside and between haloed columns, which sway where a column's edges are found, and
  // a column much wider than its block's surest is read narrowed too (see kWideColumn). The
  // recognizer can drop the first glyphs of a clean column ("ってきた" for "雨が降ってきた"), or all
  // of them, or read some twice ("ありがカがカとう" for "ありがとう"), at one scale and not at the
  // other: a column read with too few or too many glyphs for its length is read again at the other.
  // The first glyphs can be lost at both, by the layout of the block (its first line starts below
  // them): such a column is read once more turned, as one line.
  Reading read_columns(Pix* image, Pix* halo_copy, const TextRegion& region, const std::vector<TextRegion>& found,
                       bool soft) {
    const auto read_column = [&](const TextRegion& column, double scale, bool turned = false) {
      return soft
                 ? read_soft_column(image, halo_copy, region, column, scale, turned)
                 : reading_of(columns->read(image, column, tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, scale, true, turned));
    };
    std::vector<TextRegion> placed = found;
    std::vector<Reading> reads;
    for (const TextRegion& column : found) reads.push_back(read_column(column, scale_for(column.width())));
    if (soft && found.size() >= 2) {
      const int width =
          found[std::size_t(std::ranges::max_element(reads, {}, &Reading::confidence) - reads.begin())].width();
      for (std::size_t i = 0; i < found.size(); ++i) {
        const TextRegion& c = found[i];
        if (c.width() <= kWideColumn * width) continue;
        for (const TextRegion& part : {TextRegion{c.left, c.top, c.left + width, c.bottom},
                                       TextRegion{c.right - width, c.top, c.right, c.bottom}}) {
          Reading other = read_column(part, scale_for(part.width()));
          if (other.confidence > reads[i].confidence) reads[i] = std::move(other), placed[i] = part;
        }
      }
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      const TextRegion& c = placed[i];
      const double length = double(c.height()) / std::max(1, c.width());
      const double first = scale_for(c.width());
      for (const bool turned : {false, true}) {
        const std::size_t glyphs = glyph_count(reads[i].lines);
        const bool short_reading = double(glyphs) < kShortReading * length;
        if (!short_reading && double(glyphs) <= kLongReading * length) break;
        if (turned && length < kLeastTurnedGlyphs) break;
        if (!turned && reads[i].every_scale) continue;
        Reading other = turned ? read_column(c, first, true) : read_column(c, first == 1 ? 2 : 1);
        const std::size_t others = glyph_count(other.lines);
        const bool nearer =
            short_reading ? others > glyphs : others < glyphs && double(others) >= kShortReading * length;
        if (nearer && other.confidence >= kSureReading) reads[i] = std::move(other);
      }
    }
    std::vector<ReadLine> lines;
    for (std::size_t i = 0; i < found.size(); ++i) {
      std::string text = column_reading_text(reads[i].lines);
      if (text.empty()) continue;
      const TextRegion& c = placed[i];
      lines.push_back(ReadLine{std::move(text), reads[i].confidence,
                               BBox{double(c.left), double(c.top), double(c.width()), double(c.height())}});
    }
    Reading read = reading_of(std::move(lines));
    read.in_columns = true;
    return read;
  }

  // A region is read in columns, in rows, or both ways when its shape leaves it open; the
  // surer reading is kept. `halo_copy` is null but on a soft page (see read_soft_column).
  // A crop of one bubble is known to hold text: its lines are kept however unsure (`all_text`).
  std::vector<ReadLine> read_region(Pix* image, Pix* halo_copy, const TextRegion& region, int glyph_size, bool all_text,
                                    bool soft) {
    const bool tall = region.height() > kClearShape * region.width();
    const bool wide = region.width() > kClearShape * region.height();
    Reading best;
    bool sure = false;
    float rows_lead = 0;
    bool short_lines = false;
    const bool one_glyph = std::max(region.width(), region.height()) < kOneGlyph * glyph_size;
    if (columns && !wide && !one_glyph) {
      const std::vector<TextRegion> found = columns_of(image, region, glyph_size);
      best = read_columns(image, halo_copy, region, found, soft);
      // CJK glyphs set in rows line up in columns too: a block whose lines lie further apart
      // than its glyphs across is never sure of its columns, and its rows get a lead.
      const TextDirection direction = direction_of(ink_profile(image, region, false), ink_profile(image, region, true));
      rows_lead = direction == TextDirection::Rows ? kRowsLead : 0;
      short_lines = direction != TextDirection::Columns && short_columns(found);
      sure = found.size() >= 2 && direction != TextDirection::Rows && best.confidence >= kSureColumns && !short_lines &&
             mostly_cjk(best.lines) &&
             std::ranges::all_of(found, [](const TextRegion& c) { return c.height() >= kColumnShape * c.width(); });
    }
    if (!columns || !(tall || sure)) {
      Reading across = read_rows(image, region);
      // Read as its line's band, it is kept when surer, or sure and with more letters: the words
      // that the recognizer drops leave the rest of the line surer.
      if (soft) {
        Reading band = read_line_band(image, region, glyph_size);
        const bool more = glyph_count(band.lines) > glyph_count(across.lines) && band.confidence >= kSureReading;
        if (more || band.confidence > across.confidence) across = std::move(band);
      }
      // Short lines either way: the rows are judged as they will be kept, bold strokes read
      // as Latin read again.
      if (short_lines) recheck_as_cjk(image, across.lines), across.confidence = mean_confidence(across.lines);
      const float lead = mostly_cjk(across.lines) ? rows_lead : 0;
      const float columns_confidence =
          best.in_columns && soft ? confidence_of_text_columns(best.lines) : best.confidence;
      // On a soft page the rows must also keep as much text as the columns: a few strokes of the
      // texture beside haloed columns read surely as a glyph or Latin letters ("わ", "HAL"), the rest
      // of the rows dropped as unsure, would win over columns read less surely but mostly kept.
      const bool columns_keep_more =
          best.in_columns && soft && letters_kept(best.lines, true, soft) > letters_kept(across.lines, false, soft);
      if (across.confidence + lead > columns_confidence && !columns_keep_more) best = std::move(across);
    }
    // After the choice of reading, which the checked lines' confidence must not sway.
    if (!best.in_columns) recheck_as_cjk(image, best.lines);
    const double thinnest = std::max(6, glyph_size / 4);
    const float least = least_confidence(best.lines, best.in_columns, soft);
    const double column_width = best.lines.empty() ? 0 : std::ranges::max(best.lines, {}, &ReadLine::confidence).box.w;
    std::erase_if(best.lines, [&](const ReadLine& line) {
      const std::size_t letters = letters_and_digits(line.text);
      // A column of a bubble sure of its columns, as wide as its surest and read as CJK text,
      // is text however unsure the recognizer is of its glyphs.
      const bool like_its_bubble = sure && letters >= kLeastColumnGlyphs && mostly_cjk({line}) &&
                                   std::abs(line.box.w - column_width) <= kColumnWidthSpread * column_width;
      const bool unsure = !like_its_bubble && unsure_line(line, least);
      return ((unsure || !fills_its_box(line)) && !all_text) || letters == 0 ||
             std::min(line.box.w, line.box.h) < thinnest;
    });
    // Lines of one region do not lie half over each other: the less sure is texture below text.
    std::erase_if(best.lines, [&](const ReadLine& line) {
      return std::ranges::any_of(best.lines, [&](const ReadLine& other) {
        return other.confidence > line.confidence && overlap_of_smaller(other.box, line.box) >= 0.5;
      });
    });
    return best.lines;
  }

  // Sparse-text reading of what the regions left, keeping only confident lines with letters,
  // each Latin line checked as CJK (see recheck_as_cjk).
  std::vector<ReadLine> read_leftovers(Pix* copy, const std::vector<ReadLine>& lines) {
    PixPtr rest = leftover_ink(copy, lines);
    if (!rest) return {};
    rows.api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    rows.api->SetImage(rest.get());
    if (rows.api->Recognize(nullptr) != 0) return {};
    std::vector<ReadLine> found = collect_lines(*rows.api, true);
    std::erase_if(found, [](const ReadLine& line) {
      return line.confidence < kLeftoverConfidence || letters_and_digits(line.text) < kLeftoverLetters ||
             !fills_its_box(line);
    });
    recheck_as_cjk(rest.get(), found);
    return found;
  }

  // Regions in rows from the top (a region whose middle lies within the first region of a row
  // joins it), each row from the left, or from the right on a page whose profile starts with a
  // language written in columns; there the pieces of one line in rows still read from the left.
  void order(std::vector<TextRegion>& regions, int glyph_size) const {
    std::ranges::sort(regions, {}, &TextRegion::top);
    for (auto row = regions.begin(); row != regions.end();) {
      const TextRegion first = *row;
      const auto end =
          std::find_if(row, regions.end(), [&](const TextRegion& r) { return (r.top + r.bottom) / 2 >= first.bottom; });
      std::sort(row, end, [&](const TextRegion& a, const TextRegion& b) {
        return right_to_left ? a.right > b.right : a.left < b.left;
      });
      for (auto piece = row; right_to_left && piece != end;) {
        auto after = std::next(piece);
        while (after != end && pieces_of_a_line(*std::prev(after), *after, glyph_size)) ++after;
        std::reverse(piece, after);
        piece = after;
      }
      row = end;
    }
  }
};

TesseractReader::TesseractReader(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
TesseractReader::~TesseractReader() = default;

Result<std::unique_ptr<TesseractReader>> TesseractReader::open(const std::vector<std::string>& locale_codes) {
  const ModelSelection selection = TRY(select_models(locale_codes));
  std::vector<std::string> latin;
  for (const std::string& code : locale_codes) {
    const auto model = model_for_locale(code);
    if (model && model->vertical_name.empty() && std::ranges::find(latin, model->name) == latin.end()) {
      latin.push_back(model->name);
    }
  }
  std::vector<std::string> cjk;
  for (const std::string& model : selection.models) {
    if (std::ranges::find(latin, model) == latin.end()) cjk.push_back(model);
  }
  auto engine = std::make_unique<Engine>();
  engine->right_to_left =
      !selection.vertical_models.empty() && !model_for_locale(locale_codes.front())->vertical_name.empty();
  const bool latin_apart = engine->right_to_left && !latin.empty();
  // The models load side by side: loading takes about as long as reading a page.
  QuietStandardError quiet;
  const auto load = [](std::string models) {
    return std::async(std::launch::async, [models = std::move(models)] { return Api::open(models); });
  };
  auto rows = load(join_models(selection.models));
  std::optional<std::future<Api>> columns, latin_rows, cjk_rows;
  if (!selection.vertical_models.empty()) columns = load(join_models(selection.vertical_models));
  if (latin_apart) latin_rows = load(join_models(latin)), cjk_rows = load(join_models(cjk));
  engine->rows = rows.get();
  std::vector<std::string> loaded = engine->rows.loaded;
  if (columns) {
    engine->columns = columns->get();
    loaded.insert(loaded.end(), engine->columns->loaded.begin(), engine->columns->loaded.end());
  }
  if (latin_apart) engine->latin = latin_rows->get(), engine->cjk = cjk_rows->get();
  std::vector<std::string> wanted = selection.models;
  wanted.insert(wanted.end(), selection.vertical_models.begin(), selection.vertical_models.end());
  if (const auto missing = missing_models(wanted, loaded); !missing.empty()) return fail(missing_models_text(missing));
  return std::unique_ptr<TesseractReader>(new TesseractReader(std::move(engine)));
}

// All regions as one, the box around them.
std::vector<TextRegion> joined(const std::vector<TextRegion>& regions) {
  if (regions.empty()) return {};
  TextRegion all = regions.front();
  for (const TextRegion& r : regions) {
    all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
           std::max(all.bottom, r.bottom)};
  }
  return {all};
}

Result<std::vector<Observation>> TesseractReader::read(Pix* image, const ReadSettings& settings) {
  QuietStandardError quiet;
  PixPtr halo_copy;
  PixPtr copy = recognition_copy(image, settings.soft, &halo_copy);
  if (!copy) return fail("Text recognition failed: the image could not be prepared");
  const double degrees = settings.straightening_degrees;
  if (degrees != 0) copy = turned_page(copy.get(), degrees);
  if (degrees != 0 && halo_copy) halo_copy = turned_page(halo_copy.get(), degrees);
  if (!copy) return fail("Text recognition failed: the image could not be prepared");
  PageRegions page = text_regions(copy.get());
  if (settings.one_block) page.regions = joined(page.regions);
  engine_->order(page.regions, page.glyph_size);
  std::vector<ReadLine> lines;
  for (const TextRegion& region : page.regions) {
    for (ReadLine& line :
         engine_->read_region(copy.get(), halo_copy.get(), region, page.glyph_size, settings.one_block, settings.soft))
      keep_longer(lines, std::move(line));
  }
  add_unseen_lines(lines, engine_->read_leftovers(copy.get(), lines), 0.5);
  drop_thin_cjk_lines(lines);
  // Only once the lines are chosen: the Latin read from texture below a column is what tells a
  // column of texture from text.
  for (ReadLine& line : lines) {
    if (line.box.h > line.box.w) line.text = without_trailing_stray_marks(line.text);
  }

  const double w = pixGetWidth(image), h = pixGetHeight(image);
  std::vector<Observation> observations;
  for (const ReadLine& line : lines) {
    const BBox box = degrees != 0 ? box_before_turn(line.box, degrees, w, h) : line.box;
    observations.push_back(Observation{Candidate{line.text, line.confidence}, normalize_pixel_box(box, w, h)});
  }
  return observations;
}

}  // namespace pw::helpers
