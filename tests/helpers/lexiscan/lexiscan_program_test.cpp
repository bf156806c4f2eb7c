#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.hpp"
#include "fixtures/page_canvas.hpp"
#include "records/ocr_records.hpp"
#include "support/helper_programs.hpp"
#include "support/image_files.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {
namespace {

using test_pages::PageKind;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kUsage = "Usage: lexiscan <image-path> <output-json> [mode] [language-profile]\n";

OcrPayload read_ocr(const std::filesystem::path& path) {
  auto payload = json::read<OcrPayload>(read_text_file(path).value_or(""));
  EXPECT_TRUE(payload.has_value()) << (payload ? "" : payload.error());
  return payload.value_or(OcrPayload{});
}

// The block whose box matches the drawn line's box within `pixels` on every edge.
const OcrBlock* block_at(const OcrPayload& payload, const BBox& drawn, double pixels) {
  for (const OcrBlock& block : payload.blocks) {
    const BBox& b = block.bbox;
    if (std::abs(b.x - drawn.x) <= pixels && std::abs(b.y - drawn.y) <= pixels &&
        std::abs(b.x + b.w - drawn.x - drawn.w) <= pixels && std::abs(b.y + b.h - drawn.y - drawn.h) <= pixels) {
      return &block;
    }
  }
  return nullptr;
}

// lexiscan's reading of a generated page with the page's own language profile.
OcrPayload read_page(const GeneratedPage& page) {
  const std::string out = page.image.string() + ".ocr.json";
  const ProcessOutput result =
      run_built_helper("lexiscan", {page.image.string(), out, "default", page.truth.language_profile});
  EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
  return read_ocr(out);
}

class Lexiscan : public TempDirTest {
 protected:
  ProcessOutput run(const std::vector<std::string>& args) { return run_built_helper("lexiscan", args); }
  std::string out() const { return (root / "out.json").string(); }
};

TEST_F(Lexiscan, TooFewArgumentsGiveTheUsageAndStatusTwo) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{out()}}) {
    const ProcessOutput result = run(args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.stderr_bytes, kUsage);
    EXPECT_EQ(result.stdout_bytes, "");
  }
}

TEST_F(Lexiscan, ImagesThatCannotBeOpenedWriteNothing) {
  ASSERT_TRUE(write_file(root / "notes.png", "not an image"));
  ASSERT_TRUE(
      write_file(root / "cut.png", read_file_bytes(generated_page(PageKind::Tiny).image).value().substr(0, 120)));
  ASSERT_TRUE(write_file(root / "huge.png", png_header_only(20000, 20000)));  // a header alone, no pixels
  ASSERT_TRUE(write_file(root / "tall.png", png_header_only(40, 40000)));     // likewise
  ASSERT_TRUE(create_dirs(root / "folder.png"));
  std::vector<std::string> paths{"/dev/zero"};  // endless: refused, not read into memory
  for (const char* name : {"missing.png", "notes.png", "cut.png", "huge.png", "tall.png", "folder.png"}) {
    paths.push_back((root / name).string());
  }
  for (const std::string& path : paths) {
    const ProcessOutput result = run({path, out(), "default", "en-US"});
    EXPECT_EQ(result.exit_code, 1) << path;
    EXPECT_EQ(result.stderr_bytes, "Could not open image: " + path + "\n");
    EXPECT_EQ(result.stdout_bytes, "");
    EXPECT_FALSE(path_exists(out())) << path;
  }
}

TEST_F(Lexiscan, TwoArgumentsReadTheWholeImageWithTheDefaultLanguages) {
  const auto& page = generated_page(PageKind::Tiny);
  const ProcessOutput result = run({page.image.string(), out()});
  EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
  EXPECT_EQ(result.stdout_bytes, "OCR blocks: 1 mode: default languages: en-US,ja-JP\n");
  EXPECT_EQ(result.stderr_bytes, "");
  const OcrPayload payload = read_ocr(out());
  EXPECT_EQ(payload.width, 100);
  EXPECT_EQ(payload.height, 90);
  ASSERT_EQ(payload.blocks.size(), 1u);
  EXPECT_EQ(payload.blocks[0].id, "b001");
  EXPECT_EQ(payload.blocks[0].text, "HELLO");
  EXPECT_GT(payload.blocks[0].confidence, 0.5);
  EXPECT_LE(payload.blocks[0].confidence, 1.0);
  EXPECT_TRUE(block_at(payload, page.truth.lines[0].box, 3));
}

TEST_F(Lexiscan, TransparencyIsLaidOverWhite) {
  Pix* page = pixRead(generated_page(PageKind::Tiny).image.c_str());
  Pix* transparent = transparent_over_black(page);
  ASSERT_TRUE(write_pix(transparent, root / "alpha.png", IFF_PNG));
  pixDestroy(&page);
  pixDestroy(&transparent);
  for (const char* mode : {"default", "tile_2x3_up5"}) {
    const ProcessOutput result = run({(root / "alpha.png").string(), out(), mode, "en-US"});
    ASSERT_EQ(result.exit_code, 0) << result.stderr_bytes;
    const OcrPayload payload = read_ocr(out());
    ASSERT_FALSE(payload.blocks.empty()) << mode;
    EXPECT_EQ(payload.blocks[0].text, "HELLO") << mode;
  }
}

TEST_F(Lexiscan, ModeIsExactAndProfileIsParsed) {
  const std::string image = generated_page(PageKind::Tiny).image.string();
  const struct {
    std::vector<std::string> extra;
    const char* summary;
  } cases[] = {
      {{"TILE_2X3_UP5"}, "OCR blocks: 1 mode: TILE_2X3_UP5 languages: en-US,ja-JP\n"},
      {{"whatever", " ja-JP ,en-US,,ja-JP"}, "OCR blocks: 1 mode: whatever languages: ja-JP,en-US\n"},
      {{"default", ", ,,", "ignored"}, "OCR blocks: 1 mode: default languages: en-US,ja-JP\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{image, out()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProcessOutput result = run(args);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
    EXPECT_EQ(result.stdout_bytes, c.summary);
  }
}

TEST_F(Lexiscan, TiledModeOnASmallImageReadsEveryLineSixTimes) {
  const auto& page = generated_page(PageKind::Tiny);
  const ProcessOutput result = run({page.image.string(), out(), "tile_2x3_up5", "en-US"});
  EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
  EXPECT_EQ(result.stdout_bytes, "OCR blocks: 6 mode: tile_2x3_up5 languages: en-US\n");
  const OcrPayload payload = read_ocr(out());
  ASSERT_EQ(payload.blocks.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(payload.blocks[i].id, "b00" + std::to_string(i + 1));
    EXPECT_EQ(payload.blocks[i].text, "HELLO");
    // Boxes are mapped back from the five-times enlargement into page pixels.
    EXPECT_TRUE(block_at(OcrPayload{100.0, 90.0, {payload.blocks[i]}}, page.truth.lines[0].box, 3));
  }
}

TEST_F(Lexiscan, TiledModeFindsLinesLyingAcrossTheCuts) {
  const auto& page = generated_page(PageKind::TileCut);
  const ProcessOutput result = run({page.image.string(), out(), "tile_2x3_up5", "en-US"});
  EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
  const OcrPayload payload = read_ocr(out());
  EXPECT_EQ(payload.width, 1000);
  // Lines lower than the overlap lie whole in one tile of each pair around a horizontal cut.
  for (const char* text : {"Guards at the gate", "Bring the lantern", "Nobody followed us"}) {
    const auto drawn = std::ranges::find(page.truth.lines, std::string(text), &test_pages::DrawnLine::text);
    ASSERT_NE(drawn, page.truth.lines.end());
    const OcrBlock* block = block_at(payload, drawn->box, 4);
    ASSERT_TRUE(block) << text;
    EXPECT_EQ(block->text, text);
  }
  std::string all;
  for (const OcrBlock& block : payload.blocks) all += block.text + "\n";
  for (const char* word : {"river", "closed", "Meet", "noon"}) EXPECT_THAT(all, HasSubstr(word));
}

// Tiles are read five times enlarged, where tone dots, hatching and speed lines reach the size of
// letters: the tiled mode keeps only what lies on the page's lettering. A part of a heavily drawn
// page around a bubble keeps the test short.
TEST_F(Lexiscan, TiledModeReadsNoTextureAsText) {
  const auto& page = generated_page(PageKind::MangaHeavy, "png", 2);
  const auto bubble = std::ranges::find(page.truth.lines, std::string("bubble"), &test_pages::DrawnLine::role);
  ASSERT_NE(bubble, page.truth.lines.end());
  const int side = 300;
  const int left = std::clamp(int(bubble->box.x + bubble->box.w / 2) - side / 2, 0, page.truth.width - side);
  const int top = std::clamp(int(bubble->box.y + bubble->box.h / 2) - side / 2, 0, page.truth.height - side);
  Pix* whole = pixRead(page.image.c_str());
  Box* box = boxCreate(left, top, side, side);
  Pix* part = pixClipRectangle(whole, box, nullptr);
  const auto image = root / "part.png";
  ASSERT_EQ(pixWrite(image.c_str(), part, IFF_PNG), 0);
  pixDestroy(&part), boxDestroy(&box), pixDestroy(&whole);

  const ProcessOutput result = run({image.string(), out(), "tile_2x3_up5", page.truth.language_profile});
  ASSERT_EQ(result.exit_code, 0) << result.stderr_bytes;
  const OcrPayload payload = read_ocr(out());
  std::vector<std::string> off_lettering;
  for (const OcrBlock& block : payload.blocks) {
    const BBox on_page{block.bbox.x + left, block.bbox.y + top, block.bbox.w, block.bbox.h};
    const bool on_lettering = std::ranges::any_of(page.truth.lines, [&](const test_pages::DrawnLine& line) {
      return test_pages::overlap_area(on_page, line.box) > 0;
    });
    if (!on_lettering) off_lettering.push_back(block.text);
  }
  EXPECT_THAT(off_lettering, ::testing::IsEmpty());
  EXPECT_FALSE(payload.blocks.empty());
}

TEST_F(Lexiscan, APageWithoutTextGivesAnEmptyBlockList) {
  const ProcessOutput result = run({generated_page(PageKind::Blank).image.string(), out(), "default", "en-US"});
  EXPECT_EQ(result.exit_code, 0) << result.stderr_bytes;
  EXPECT_EQ(result.stdout_bytes, "OCR blocks: 0 mode: default languages: en-US\n");
  EXPECT_EQ(read_text_file(out()).value(), R"({"width":1000.0,"height":1500.0,"blocks":[]})");
}

TEST_F(Lexiscan, CreatesMissingFoldersAndReplacesAnEarlierFile) {
  const std::string image = generated_page(PageKind::Blank).image.string();
  const auto nested = root / "a" / "b" / "page.json";
  ASSERT_EQ(run({image, nested.string(), "default", "en-US"}).exit_code, 0);
  ASSERT_TRUE(write_file(nested, std::string(500, 'x')));
  ASSERT_EQ(run({image, nested.string(), "default", "en-US"}).exit_code, 0);
  EXPECT_EQ(read_text_file(nested).value(), R"({"width":1000.0,"height":1500.0,"blocks":[]})");
}

TEST_F(Lexiscan, OutputUnderAFileFailsWithOneLine) {
  ASSERT_TRUE(write_file(root / "file", "x"));
  const ProcessOutput result =
      run({generated_page(PageKind::Blank).image.string(), (root / "file" / "out.json").string(), "default", "en-US"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.stderr_bytes, ::testing::MatchesRegex("Could not write OCR JSON: [^\n]+\n"));
  EXPECT_EQ(result.stdout_bytes, "");
}

TEST_F(Lexiscan, LanguagesWithoutAModelFailTheRun) {
  const std::string image = generated_page(PageKind::Tiny).image.string();
  ProcessOutput result = run({image, out(), "default", "en-US,xx-YY"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_bytes, "Unsupported recognition language: xx-YY\n");
  EXPECT_FALSE(path_exists(out()));

  // A model that is not installed is named with its package, on one line and nothing else.
  ASSERT_TRUE(create_dirs(root / "tessdata"));
  std::filesystem::create_symlink("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata",
                                  root / "tessdata/eng.traineddata");
  for (const char* profile : {"en-US,ja-JP", "ja-JP,en-US"}) {
    auto env = run_process("/usr/bin/env", {"TESSDATA_PREFIX=" + (root / "tessdata").string(),
                                            built_helper("lexiscan").string(), image, out(), "default", profile});
    ASSERT_TRUE(env);
    EXPECT_EQ(env->exit_code, 1);
    EXPECT_EQ(env->stderr_bytes,
              "Tesseract language data not installed: jpn, jpn_vert (install tesseract-ocr-jpn "
              "tesseract-ocr-jpn-vert)\n");
    EXPECT_FALSE(path_exists(out()));
  }
}

// Recognition of the generated pages: the drawn text is found at its place, loosely.
struct PageCase {
  PageKind kind;
  const char* extension;
  double max_error_rate;
  double box_pixels = 5;  // Thai marks stacked two high may fall outside the recognizer's box
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << test_pages::kind_name(c.kind) << "." << c.extension; }

// The output goes next to the shared generated page: a parameterised suite's name holds a "/",
// which does not suit a per-test folder.
class LexiscanPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(LexiscanPages, FindsTheDrawnLinesWhereTheyWereDrawn) {
  const auto& [kind, extension, max_error_rate, box_pixels] = GetParam();
  const auto& page = generated_page(kind, extension);
  const std::string out = page.image.string() + ".ocr.json";
  const ProcessOutput result =
      run_built_helper("lexiscan", {page.image.string(), out, "default", page.truth.language_profile});
  ASSERT_EQ(result.exit_code, 0) << result.stderr_bytes;
  EXPECT_EQ(result.stderr_bytes, "");
  const OcrPayload payload = read_ocr(out);
  EXPECT_EQ(payload.width, page.truth.width);
  EXPECT_EQ(payload.height, page.truth.height);
  EXPECT_LE(test_pages::character_error_rate(page.truth, test_pages::scored_lines(payload)), max_error_rate);
  for (const auto& line : page.truth.lines) EXPECT_TRUE(block_at(payload, line.box, box_pixels)) << line.text;
}

INSTANTIATE_TEST_SUITE_P(
    Generated, LexiscanPages,
    ::testing::Values(PageCase{PageKind::English, "png", 0.03}, PageCase{PageKind::English, "jpg", 0.05},
                      PageCase{PageKind::English, "webp", 0.05}, PageCase{PageKind::VerticalJapanese, "png", 0.1},
                      PageCase{PageKind::VerticalJapanese, "webp", 0.15}, PageCase{PageKind::Thai, "png", 0.1, 8},
                      PageCase{PageKind::Thai, "jpg", 0.15, 8}, PageCase{PageKind::DarkPanel, "png", 0.05}),
    [](const auto& info) { return std::string(test_pages::kind_name(info.param.kind)) + "_" + info.param.extension; });

// Pages shrunk for the web (720 px wide, JPEG of quality 60, turned a little) are read enlarged to
// print size, and their blocks come back in the page's own pixels.
TEST(LexiscanWeb, ReadsAShrunkPageInItsOwnCoordinates) {
  test_pages::TextScore page_text, lettering;
  for (int seed : {3, 6}) {
    const auto& page = generated_page(PageKind::MangaWeb, "jpg", seed);
    const OcrPayload payload = read_page(page);
    EXPECT_EQ(payload.width, 720);
    for (const OcrBlock& block : payload.blocks) {
      EXPECT_TRUE(block.bbox.x >= 0 && block.bbox.y >= 0 && block.bbox.x + block.bbox.w <= 720.5 &&
                  block.bbox.y + block.bbox.h <= 1080.5)
          << block.text;
    }
    const auto read = test_pages::scored_lines(payload);
    page_text.add(test_pages::score_text(page.truth, read));
    for (const char* role : {"bubble", "caption", "dark_box"})
      lettering.add(test_pages::score_text(page.truth, read, role));
  }
  EXPECT_LT(page_text.error_rate(), 0.3);
  EXPECT_GT(lettering.recall(), 0.85);
}

// Enlarged, a web page's screentone and hatching are soft enough to break into specks; they are
// neither read as stray glyphs nor taken for a line of their own.
TEST(LexiscanWeb, ReadsNoTextIntoTheArtOfAShrunkPage) {
  std::size_t drawn = 0, stray = 0;
  test_pages::TextScore score;
  for (int seed : {7, 14}) {
    const auto& page = generated_page(PageKind::MangaWeb, "jpg", seed);
    const auto read = test_pages::scored_lines(read_page(page));
    const test_pages::LineMatch match = test_pages::match_lines(page.truth, read);
    for (std::size_t n : match.drawn) drawn += n;
    stray += match.stray;
    score.add(test_pages::score_text(page.truth, read));
  }
  EXPECT_LT(double(stray) / double(drawn), 0.02);
  EXPECT_LT(score.error_rate(), 0.15);
}

// Bits of a web page's art that the recognizer reads as a short line of its own, unsure of it
// ("Bue", "wee", "ABET /"), are left out: read, they add 5 errors to the 12 of these pages.
TEST(LexiscanWeb, ReadsNoUnsureLinesIntoTheArtOfAShrunkPage) {
  test_pages::TextScore score;
  for (int seed : {606, 611, 620}) {
    const auto& page = generated_page(PageKind::MangaWeb, "jpg", seed);
    score.add(test_pages::score_text(page.truth, test_pages::scored_lines(read_page(page))));
  }
  EXPECT_LE(score.errors, 14u);
}

// Haloed narration on the screentone and hatching of a shrunk page: the bits of texture that
// compression broke off beside the letters are cleared, so the columns and the line are read.
TEST(LexiscanWeb, ReadsHaloedNarrationOnAShrunkPage) {
  test_pages::TextScore halo;
  for (int seed : {6, 13}) {
    const auto& page = generated_page(PageKind::MangaWeb, "jpg", seed);
    halo.add(test_pages::score_text(page.truth, test_pages::scored_lines(read_page(page)), "halo"));
  }
  ASSERT_GT(halo.lines, 0u);
  EXPECT_LT(halo.error_rate(), 0.45);
  EXPECT_GE(halo.recall(), 0.5);
}

// Two haloed columns on hatching, with bits of the hatching left between their halos: the bits
// make one column look wider than the other, and are cut off at the halo, so both read as columns.
TEST(LexiscanWeb, ReadsHaloedColumnsWithHatchingBetweenThem) {
  const auto& page = generated_page(PageKind::MangaWeb, "jpg", 1);
  const test_pages::TextScore halo =
      test_pages::score_text(page.truth, test_pages::scored_lines(read_page(page)), "halo");
  ASSERT_EQ(halo.lines, 2u);
  EXPECT_LT(halo.error_rate(), 0.7);
  EXPECT_GE(halo.recall(), 0.5);
}

// The lines of one role ("halo", "bubble") of the web pages of these seeds, read and scored together.
test_pages::TextScore score_of_web_pages(std::string_view role, const std::vector<int>& seeds) {
  test_pages::TextScore score;
  for (int seed : seeds) {
    const auto& page = generated_page(PageKind::MangaWeb, "jpg", seed);
    score.add(test_pages::score_text(page.truth, test_pages::scored_lines(read_page(page)), role));
  }
  return score;
}

// Kinds of line on shrunk pages, each on the seeds that show it: how many lines of the role the
// seeds hold, and the error and share of lines found they must reach.
struct WebLinesCase {
  const char* name;
  const char* role;
  std::vector<int> seeds;
  std::size_t lines;
  double max_error;
  double min_recall;
  friend void PrintTo(const WebLinesCase& kind, std::ostream* out) { *out << kind.name; }
};

class LexiscanWebLines : public ::testing::TestWithParam<WebLinesCase> {};

TEST_P(LexiscanWebLines, AreReadWithinTheirBounds) {
  const WebLinesCase& kind = GetParam();
  const test_pages::TextScore score = score_of_web_pages(kind.role, kind.seeds);
  ASSERT_EQ(score.lines, kind.lines);
  EXPECT_LT(score.error_rate(), kind.max_error);
  EXPECT_GE(score.recall(), kind.min_recall);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LexiscanWebLines,
    ::testing::Values(
        // Texture left beside haloed columns puts a column's found edges inside its glyphs or the
        // column beside: the glyphs are read whole, without the other's strokes.
        WebLinesCase{"HaloedColumnsWhoseFoundEdgesCutTheirGlyphs", "halo", {401, 403}, 4, 0.8, 0.5},
        // Two haloed columns close side by side, specks of hatching in the halo between them: one run
        // of ink under two glyphs wide, parted at the halo, and both read.
        WebLinesCase{"HaloedColumnsCloseSideBySide", "halo", {401, 503}, 4, 0.5, 0.6},
        // Haloed columns found wide with texture beside them, whose emptiest place near an edge is
        // the gap inside a wide glyph (心), no halo: cut only at a halo, their glyphs are read whole.
        WebLinesCase{"HaloedColumnsWithGapsInsideWideGlyphs", "halo", {637, 959}, 4, 0.4, 0.7},
        // Haloed columns in a serif face: compression breaks their thin strokes and sound marks into
        // specks such as it leaves of the texture beside them, and those are read as well.
        WebLinesCase{"HaloedColumnsWhoseThinStrokesCompressionBroke", "halo", {3, 21}, 4, 0.25, 0.75},
        // A haloed column found much wider than the surest one of its block, bits of hatching beside
        // its glyphs taken in: read as wide as the surest at either edge too.
        WebLinesCase{"HaloedColumnsFoundWiderThanTheirBlocks", "halo", {613, 617}, 4, 0.6, 0.5},
        // Haloed columns beside texture that reads as columns of stray glyphs, and in rows as Latin
        // letters ("HAL"): the columns are judged against the rows without the stray ones.
        WebLinesCase{"HaloedColumnsBesideTextureReadAsColumns", "halo", {927, 947}, 4, 0.5, 0.5},
        // Haloed columns on texture whose strokes read surely in rows as a glyph or Latin letters
        // ("HAL"), the rest of the rows too unsure to stay: the columns, read less surely, keep more
        // text and win.
        WebLinesCase{"HaloedColumnsWhoseTextureReadsSurelyInRows", "halo", {621, 903}, 4, 0.8, 0.25},
        // Haloed English lines with bits of hatching left above or below them, which the recognizer
        // reads as letters or lets drop words ("to snow", "The riv"): read as their letters' band.
        WebLinesCase{"HaloedLinesWithTextureAboveOrBelow", "halo", {920, 932, 942}, 3, 0.25, 1.0},
        // Haloed columns with a stroke of hatching, cut short by the halo, above the first glyph or
        // below the last: read without it ("海か見える", not "ン海かが見える<").
        WebLinesCase{"HaloedColumnsWithHatchingStrokesAtTheirEnds", "halo", {913, 939}, 4, 0.4, 0.5},
        // Haloed columns whose voicing marks and stroke ends compression left as small as the
        // screentone's dots beside them ("すござご、妃た" for "すごい力だ"): read with them.
        WebLinesCase{"HaloedColumnsWithMarksAsSmallAsTheDots", "halo", {645, 915}, 4, 0.3, 0.75},
        // Haloed columns whose glyphs one reading gets wrong by a speck more or less ("もいえ人和いかな"
        // for "もう遅いかな"): read several ways, the reading the others agree with most is kept.
        WebLinesCase{"HaloedColumnsWhoseGlyphsOneReadingGetsWrong", "halo", {917, 933, 935}, 6, 0.2, 1.0},
        // Haloed columns whose found ends, swayed by texture beside them, cut their first or last
        // glyph's strokes or sound marks ("また" for "まだ"): read with their ends further out too.
        WebLinesCase{"HaloedColumnsWhoseFoundEndsCutTheirGlyphs", "halo", {921, 955}, 4, 0.16, 0.75},
        // Clean bubble columns the recognizer, at one scale, reads without their first glyphs
        // ("ってきた") or not at all: read again at the other scale, every one is found.
        WebLinesCase{"BubbleColumnsWhoseFirstGlyphsOneScaleDrops", "bubble", {608, 610, 617}, 28, 0.05, 0.95},
        // Clean bubble columns read at one scale with glyphs twice ("ありがカがカとう" for
        // "ありがとう"): read again at the other scale, every one is found.
        WebLinesCase{"BubbleColumnsWhoseGlyphsOneScaleDoubles", "bubble", {605, 621, 654}, 27, 0.05, 0.95},
        // Clean bubble columns read without their first glyphs at both scales, the block's
        // layout starting below them: read turned, as one line, every one is found.
        WebLinesCase{"BubbleColumnsWhoseFirstGlyphsBothScalesDrop", "bubble", {632, 945}, 24, 0.05, 0.95},
        // Bubble columns whose dense pairs of glyphs the recognizer, unsure, reads as others
        // ("准走有はいいか" for "準備はいいか", "声が中=ここえる"): read several ways, the reading the
        // others agree with most is kept, and every one is found.
        WebLinesCase{"BubbleColumnsTheRecognizerIsUnsureOf", "bubble", {638, 641, 914}, 27, 0.05, 0.95}),
    [](const ::testing::TestParamInfo<WebLinesCase>& info) { return std::string(info.param.name); });

// Tight crops of one bubble in hand-lettered faces, with no margin: read as the bubble on a page
// is, the columns' boxes in the crop's own pixels.
TEST(LexiscanCrop, ReadsATightCropOfOneBubble) {
  test_pages::TextScore score;
  for (int seed : {7, 9, 11}) {
    const auto& page = generated_page(PageKind::ScanCrop, "png", seed);
    const OcrPayload payload = read_page(page);
    for (const auto& line : page.truth.lines) EXPECT_TRUE(block_at(payload, line.box, 5)) << seed << " " << line.text;
    score.add(test_pages::score_text(page.truth, test_pages::scored_lines(payload)));
  }
  EXPECT_LT(score.error_rate(), 0.25);
  EXPECT_GE(score.recall(), 0.8);
}

// The same crop laid on a page-sized white ground: its columns, one holding "一" and one "！！",
// whose thin bars lie further from their neighbours than glyphs do, are each found whole.
TEST(LexiscanCrop, ReadsTheColumnsOfACropLaidOnAPage) {
  const auto& crop = generated_page(PageKind::ScanCrop, "png", 40);
  TempDir temp{"pw-lexiscan-laid"};
  const auto image = temp.path() / "page.png", out = temp.path() / "page.json";
  const auto laid = test_pages::lay_on_page(crop.image, crop.truth, image, test_pages::CropGround::White);
  ASSERT_TRUE(laid.has_value()) << (laid ? "" : laid.error());
  ASSERT_EQ(
      run_built_helper("lexiscan", {image.string(), out.string(), "default", crop.truth.language_profile}).exit_code,
      0);
  const OcrPayload payload = read_ocr(out);
  for (const auto& line : laid->lines) EXPECT_TRUE(block_at(payload, line.box, 6)) << line.text;
}

// Chinese and Korean bubbles in rows and in columns, with bold short lines and English captions:
// bold CJK strokes are not taken for Latin, and a bubble of two rows is not read as columns.
TEST(LexiscanCjk, ReadsChineseAndKoreanBubblesBothWays) {
  for (PageKind kind : {PageKind::ChineseTraditional, PageKind::Korean}) {
    const auto& page = generated_page(kind, "png", 8);
    const auto read = test_pages::scored_lines(read_page(page));
    const test_pages::TextScore score = test_pages::score_text(page.truth, read);
    EXPECT_LT(score.error_rate(), 0.12) << test_pages::kind_name(kind);
    EXPECT_GE(score.recall(), 0.8) << test_pages::kind_name(kind);
  }
}

// Bubbles of two short columns, one holding a glyph the recognizer is unsure of ("饿"): they are
// read as columns, not as rows of two glyphs taken across them.
TEST(LexiscanCjk, ReadsShortColumnsWithAnUnsureGlyphDownwards) {
  const auto& page = generated_page(PageKind::ChineseSimplified, "png", 14);
  const OcrPayload payload = read_page(page);
  for (const auto& line : page.truth.lines) {
    if (!line.vertical) continue;
    const auto block = block_at(payload, line.box, 5);
    ASSERT_TRUE(block) << line.text;
    EXPECT_THAT(block->text, HasSubstr(line.text.substr(0, 3))) << line.text;  // its first glyph
  }
}

// A bubble of two short bold lines in rows ("谁？" over "等一下！"): each line is read whole.
TEST(LexiscanCjk, ReadsEachLineOfABoldBubbleInRows) {
  const auto& page = generated_page(PageKind::ChineseSimplified, "png", 22);
  const OcrPayload payload = read_page(page);
  for (const auto& line : page.truth.lines) {
    if (line.vertical || line.role != "bubble") continue;
    const auto block = block_at(payload, line.box, 5);
    ASSERT_TRUE(block) << line.text;
    EXPECT_THAT(block->text, HasSubstr(line.text.substr(0, 3))) << line.text;  // its first glyph
  }
}

// Scan-like pages with furigana beside the columns: the small kana is no part of any line.
TEST(LexiscanScan, LeavesFuriganaOut) {
  // The start of each reading the generator sets beside a column.
  constexpr const char* kReadings[] = {"けいさ", "せんせ", "まちじ", "じっせ", "けんじ", "やくそ"};
  for (int seed : {7, 8}) {
    const OcrPayload payload = read_page(generated_page(PageKind::MangaScan, "png", seed));
    EXPECT_GE(payload.blocks.size(), 5u) << seed;
    for (const OcrBlock& block : payload.blocks) {
      for (const char* reading : kReadings) EXPECT_THAT(block.text, Not(HasSubstr(reading))) << seed;
    }
  }
}

// Manga pages of a seed that neither the tests elsewhere nor tuning use: vertical bubbles of two
// to four columns, an English caption on the Japanese page, white text in a black box.
class LexiscanManga : public ::testing::TestWithParam<PageKind> {};

TEST_P(LexiscanManga, ReadsColumnsCaptionsAndBlackBoxes) {
  const auto& page = generated_page(GetParam(), "jpg", 7);
  const OcrPayload payload = read_page(page);
  const auto read = test_pages::scored_lines(payload);
  EXPECT_LT(test_pages::score_text(page.truth, read, "bubble").error_rate(), 0.15);
  EXPECT_GT(test_pages::score_text(page.truth, read, "bubble").recall(), 0.85);
  // Latin captions and white-on-black lines are read with the Latin model.
  for (const char* role : {"caption", "dark_box"}) {
    EXPECT_LT(test_pages::score_text(page.truth, read, role).error_rate(), 0.1) << role;
  }
  // Each column of a bubble is one block, and a bubble's columns come from right to left.
  std::size_t columns = 0;
  for (std::size_t i = 0; i + 1 < page.truth.lines.size(); ++i) {
    const auto& right = page.truth.lines[i];
    const auto& left = page.truth.lines[i + 1];
    // Neighbouring columns of one bubble start at one height (the generator sets them so).
    const bool same_bubble = std::abs(left.box.y - right.box.y) < 0.3 * right.box.w && left.box.x < right.box.x &&
                             right.box.x - left.box.x < 2 * right.box.w;
    if (right.role != "bubble" || left.role != "bubble" || !same_bubble) continue;
    const OcrBlock* first = block_at(payload, right.box, 8);
    const OcrBlock* second = block_at(payload, left.box, 8);
    if (!first || !second) continue;
    ++columns;
    EXPECT_LT(first->id, second->id) << right.text << " / " << left.text;
  }
  EXPECT_GE(columns, 3u);
}

// A bubble of two columns beside an English line the page's art broke into two pieces a word
// apart (here drawn so): the columns come from right to left, the pieces of the line from the left.
TEST_F(Lexiscan, ReadsThePiecesOfALineFromTheLeftOnAPageOfColumns) {
  test_pages::PageCanvas canvas(1000, 1500);
  canvas.bubble(750, 400, 130, 220, {"明日の朝に", "出発しよう"},
                {"Noto Sans CJK JP Bold", 34, test_pages::kBlack, true});
  const test_pages::TextStyle latin{"Noto Sans Bold", 28};
  const double first = canvas.measure("He kept", latin).first, second = canvas.measure("promise", latin).first;
  const double gap = 2 * latin.size_px;
  canvas.line(400 - (gap + second) / 2, 900, "He kept", latin);
  canvas.line(400 + (first + gap) / 2, 900, "promise", latin);
  const auto image = root / "pieces.png";
  ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), image.c_str()), CAIRO_STATUS_SUCCESS);

  ASSERT_EQ(run({image.string(), out(), "default", "ja-JP,en-US"}).exit_code, 0);
  const OcrPayload payload = read_ocr(out());
  std::vector<std::string> ids;
  for (const test_pages::DrawnLine& line : canvas.lines()) {
    const OcrBlock* block = block_at(payload, line.box, 6);
    ASSERT_TRUE(block) << line.text;
    EXPECT_EQ(block->text, line.text);
    ids.push_back(block->id);
  }
  // Drawn: the right column, the left one, "He kept", "promise".
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[2], ids[3]);
}

// Short lines with a prolonged sound mark ("ー") after a kana are text, however unsure the
// recognizer is of them ("えーっ"); on a shrunk page, a level stroke of texture read as "ーー" beside a
// letter or two is not.
TEST_F(Lexiscan, KeepsShortLinesWithProlongedSoundsAndNoDashesOfTexture) {
  test_pages::PageCanvas canvas(1000, 1500);
  const test_pages::TextStyle rows{"Noto Sans CJK JP Bold", 34};
  canvas.bubble(700, 300, 130, 80, {"うーん"}, rows);
  canvas.bubble(300, 300, 130, 80, {"えーっ"}, rows);
  canvas.bubble(700, 600, 130, 80, {"あーあ"}, rows);
  canvas.bubble(300, 600, 130, 80, {"ほーら"}, rows);
  const auto image = root / "sounds.png";
  ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), image.c_str()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(run({image.string(), out(), "default", "ja-JP,en-US"}).exit_code, 0);
  const OcrPayload payload = read_ocr(out());
  for (const test_pages::DrawnLine& line : canvas.lines()) EXPECT_TRUE(block_at(payload, line.box, 6)) << line.text;

  const auto& page = generated_page(PageKind::MangaWeb, "jpg", 5);
  for (const OcrBlock& block : read_page(page).blocks) {
    const bool on_lettering = std::ranges::any_of(page.truth.lines, [&](const test_pages::DrawnLine& line) {
      return test_pages::overlap_area(block.bbox, line.box) > 0;
    });
    if (!on_lettering) {
      EXPECT_THAT(block.text, Not(HasSubstr("ー")));
    }
  }
}

// Narration lettered with a white halo straight on screentone or hatching, over the three kinds
// of art together: read like a bubble once the texture around the halo is set aside.
TEST(LexiscanHalo, ReadsHaloedNarrationOnTexture) {
  test_pages::TextScore halo;
  for (PageKind kind : {PageKind::MangaLight, PageKind::MangaMedium, PageKind::MangaHeavy}) {
    const auto& page = generated_page(kind, "jpg", 7);
    halo.add(test_pages::score_text(page.truth, test_pages::scored_lines(read_page(page)), "halo"));
  }
  ASSERT_GT(halo.lines, 0u);
  EXPECT_LT(halo.error_rate(), 0.6);
  EXPECT_GE(halo.recall(), 0.5);
}

// Short English lines drawn by the render helper, black in a white outline, over a page's
// hatching, screentone and narrow bubbles: each word is read, neither glued to bits of texture
// nor cut into columns.
TEST(LexiscanTranslation, ReadsEnglishDrawnOverTexture) {
  constexpr const char* kWords[] = {"river", "lamp",  "green",  "sugar",  "window", "quick", "paper", "stone",
                                    "music", "seven", "garden", "silver", "plan",   "cloud", "table", "orange"};
  TempDir temp{"lexiscan-translation"};
  std::size_t drawn = 0, found = 0, stray = 0;
  for (int seed : {3, 5}) {
    const auto& page = generated_page(PageKind::MangaMedium, "png", seed);
    const auto truth = temp.path() / "truth.json", translation = temp.path() / "translation.json";
    const auto rendered = temp.path() / "rendered.png", out = temp.path() / "rendered.json";
    ASSERT_TRUE(write_file(truth, test_pages::truth_json(page.truth)));
    std::string entries;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < page.truth.lines.size(); ++i) {
      const std::string text =
          std::string(kWords[i % 16]) + " " + kWords[(i * 5 + 3) % 16] + " " + kWords[(i * 7 + 9) % 16];
      for (const char* word : {kWords[i % 16], kWords[(i * 5 + 3) % 16], kWords[(i * 7 + 9) % 16]})
        expected.push_back(word);
      entries += std::string(entries.empty() ? "" : ",") + R"({"id":")" + test_pages::line_id(i) +
                 R"(","source_text":"","translated_text":")" + text + R"(","confidence":1.0})";
    }
    ASSERT_TRUE(write_file(translation, R"({"translations":[)" + entries + "]}"));
    const ProcessOutput drawing = run_built_helper(
        "inkpress", {page.image.string(), truth.string(), translation.string(), rendered.string(), "14", "34", "0.86",
                     "0.92", "bold", "true", "balanced", "", "balanced", "text_inpaint", "20", "#ffffff"});
    ASSERT_EQ(drawing.exit_code, 0) << drawing.stderr_bytes;
    const ProcessOutput reading =
        run_built_helper("lexiscan", {rendered.string(), out.string(), "default", page.truth.language_profile});
    ASSERT_EQ(reading.exit_code, 0) << reading.stderr_bytes;
    std::vector<std::string> read;
    for (const OcrBlock& block : read_ocr(out).blocks) {
      std::istringstream words(block.text);
      for (std::string word; words >> word;) read.push_back(word);
    }
    drawn += expected.size();
    for (const std::string& word : expected) {
      if (auto at = std::ranges::find(read, word); at != read.end()) ++found, read.erase(at);
    }
    stray += read.size();
  }
  EXPECT_GE(double(found), 0.95 * double(drawn));
  EXPECT_LE(double(stray), 0.18 * double(drawn));
}

INSTANTIATE_TEST_SUITE_P(Art, LexiscanManga, ::testing::Values(PageKind::MangaMedium, PageKind::MangaHeavy),
                         [](const auto& info) { return std::string(test_pages::kind_name(info.param)); });

}  // namespace
}  // namespace pw::testing
