#include "lexiscan/page_ink.hpp"

#include <tuple>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

namespace pw::helpers {
namespace {

// A 400 x 400 page: its middle 60 x 60 left white (the halo around a glyph), the rest covered
// with screentone dots or with short parallel strokes of hatching, and in the middle one thin
// slanted stroke 24 px long, such as a glyph keeps when the threshold loses the faint stroke
// that crosses it.
PixPtr page_with_stroke(bool hatched) {
  PixPtr ink(pixCreate(400, 400, 1));
  const int pitch = hatched ? 10 : 7;
  for (int y = 0; y < 400; y += pitch) {
    for (int x = 0; x < 400; x += pitch) {
      if (x >= 170 && x < 230 && y >= 170 && y < 230) continue;
      if (hatched) pixRenderLine(ink.get(), x, y + 8, x + 6, y, 1, L_SET_PIXELS);
      else pixRasterop(ink.get(), x, y, 3, 3, PIX_SET, nullptr, 0, 0);
    }
  }
  pixRenderLine(ink.get(), 190, 212, 206, 194, 1, L_SET_PIXELS);
  return PixPtr(pixConvertTo8(ink.get(), 0));
}

bool dark_at(Pix* gray, int x, int y) {
  l_uint32 value = 255;
  pixGetPixel(gray, x, y, &value);
  return value < 128;
}

TEST(RecognitionCopy, AStrokeInAHaloIsTextureBesideHatchingButNotBesideScreentone) {
  for (const bool hatched : {false, true}) {
    const PixPtr page = page_with_stroke(hatched);
    ASSERT_TRUE(page);
    const PixPtr copy = recognition_copy(page.get());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(dark_at(copy.get(), 20, 20)) << "hatched " << hatched;  // the texture is painted out
    EXPECT_EQ(dark_at(copy.get(), 198, 203), !hatched) << "hatched " << hatched;
  }
}

// A 400 x 400 page covered with texture as a soft page keeps hatching laid over screentone: level
// rules every 8 px with dots on them, one mark joined at the left edge. In it strokes of hatching
// with dots on them: one parted from the texture by one white pixel (compression), one by five
// (the halo of a letter), and one parted by one pixel but 4 px below a letter (a square ring in a
// 4 px halo).
PixPtr page_with_dotted_strokes() {
  PixPtr texture(pixCreate(400, 400, 1));
  pixRasterop(texture.get(), 0, 0, 2, 400, PIX_SET, nullptr, 0, 0);
  for (int y = 4; y < 400; y += 8) {
    pixRasterop(texture.get(), 0, y, 400, 1, PIX_SET, nullptr, 0, 0);
    for (int x = 4; x < 400; x += 8) pixRasterop(texture.get(), x - 1, y - 1, 3, 3, PIX_SET, nullptr, 0, 0);
  }
  PixPtr letter(pixCreate(400, 400, 1));
  pixRasterop(letter.get(), 300, 100, 20, 20, PIX_SET, nullptr, 0, 0);
  pixRasterop(letter.get(), 303, 103, 14, 14, PIX_CLR, nullptr, 0, 0);
  PixPtr halo(pixDilateBrick(nullptr, letter.get(), 9, 9));
  pixSubtract(texture.get(), texture.get(), halo.get());
  pixOr(texture.get(), texture.get(), letter.get());
  for (const auto& [x, y, gap] : {std::tuple{100, 100, 1}, std::tuple{250, 250, 5}, std::tuple{300, 126, 1}}) {
    PixPtr stroke(pixCreate(400, 400, 1));
    pixRenderLine(stroke.get(), x, y, x + 36, y + 18, 1, L_SET_PIXELS);
    for (int k = 0; k <= 36; k += 6) pixRasterop(stroke.get(), x + k - 2, y + k / 2 - 2, 4, 4, PIX_SET, nullptr, 0, 0);
    PixPtr around(pixDilateBrick(nullptr, stroke.get(), 2 * gap + 1, 2 * gap + 1));
    pixSubtract(texture.get(), texture.get(), around.get());
    pixOr(texture.get(), texture.get(), stroke.get());
  }
  return PixPtr(pixConvertTo8(texture.get(), 0));
}

TEST(RecognitionCopy, OnASoftPageADottedStrokeCloseBesideTextureIsTextureButNotInAHaloNorBesideALetter) {
  const PixPtr page = page_with_dotted_strokes();
  ASSERT_TRUE(page);
  for (const bool soft : {false, true}) {
    const PixPtr copy = recognition_copy(page.get(), soft);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(dark_at(copy.get(), 8, 300)) << "soft " << soft;  // the texture is painted out
    EXPECT_EQ(dark_at(copy.get(), 118, 109), !soft) << "soft " << soft;
    EXPECT_TRUE(dark_at(copy.get(), 268, 259)) << "soft " << soft;
    EXPECT_TRUE(dark_at(copy.get(), 318, 135)) << "soft " << soft;
    EXPECT_TRUE(dark_at(copy.get(), 301, 110)) << "soft " << soft;
  }
}

// A 400 x 400 page of screentone dots (3 x 3 px) with a 60 x 60 halo left white in its middle.
PixPtr dots_around_a_halo() {
  PixPtr ink(pixCreate(400, 400, 1));
  for (int y = 0; y < 400; y += 7) {
    for (int x = 0; x < 400; x += 7) {
      if (x < 170 || x >= 230 || y < 170 || y >= 230) pixRasterop(ink.get(), x, y, 3, 3, PIX_SET, nullptr, 0, 0);
    }
  }
  return ink;
}

// The page of `ink` cleaned as a soft page: its copy and its halo copy (null where that fails).
std::pair<PixPtr, PixPtr> soft_page_copies(Pix* ink) {
  const PixPtr page(pixConvertTo8(ink, 0));
  PixPtr halo_copy;
  PixPtr copy = page ? recognition_copy(page.get(), true, &halo_copy) : nullptr;
  return {std::move(copy), std::move(halo_copy)};
}

// Screentone around a halo (see dots_around_a_halo), and in the halo two bits of a thin level
// stroke (8 x 3 px), as compression leaves of a letter: one parted from the dots by one white
// pixel, one by five.
TEST(RecognitionCopy, OnASoftPageTheHaloCopyKeepsSpecksInAHaloButNotCloseBesideTexture) {
  PixPtr ink = dots_around_a_halo();
  pixRasterop(ink.get(), 210, 172, 8, 3, PIX_SET, nullptr, 0, 0);  // one pixel below the dots
  pixRasterop(ink.get(), 190, 176, 8, 3, PIX_SET, nullptr, 0, 0);  // five pixels below them
  const auto [copy, halo_copy] = soft_page_copies(ink.get());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(halo_copy);
  for (Pix* cleaned : {copy.get(), halo_copy.get()}) {
    EXPECT_FALSE(dark_at(cleaned, 21, 21));    // the dots are painted out
    EXPECT_FALSE(dark_at(cleaned, 213, 173));  // and the bit close beside them
  }
  EXPECT_FALSE(dark_at(copy.get(), 193, 177));
  EXPECT_TRUE(dark_at(halo_copy.get(), 193, 177));
}

// Screentone around a halo (see dots_around_a_halo) holding a letter (a ring 16 px across) with
// a dot of the screentone's size one pixel beside it, as compression leaves the voicing mark of
// "だ", and a like dot alone in the halo.
TEST(RecognitionCopy, OnASoftPageTheHaloCopyKeepsADotBesideALetterButNotOneAloneInTheHalo) {
  PixPtr ink = dots_around_a_halo();
  pixRasterop(ink.get(), 180, 195, 16, 16, PIX_SET, nullptr, 0, 0);
  pixRasterop(ink.get(), 183, 198, 10, 10, PIX_CLR, nullptr, 0, 0);
  pixRasterop(ink.get(), 197, 195, 3, 3, PIX_SET, nullptr, 0, 0);
  pixRasterop(ink.get(), 214, 214, 3, 3, PIX_SET, nullptr, 0, 0);
  const auto [copy, halo_copy] = soft_page_copies(ink.get());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(halo_copy);
  for (Pix* cleaned : {copy.get(), halo_copy.get()}) {
    EXPECT_FALSE(dark_at(cleaned, 21, 21));    // the dots are painted out
    EXPECT_TRUE(dark_at(cleaned, 181, 200));   // the letter stays
    EXPECT_FALSE(dark_at(cleaned, 215, 215));  // and the dot alone goes
  }
  EXPECT_FALSE(dark_at(copy.get(), 198, 196));
  EXPECT_TRUE(dark_at(halo_copy.get(), 198, 196));
}

// A black box holding two columns of white glyphs (16 px squares) parted by dark gaps of 5 px, as
// small text leaves them: the gaps are thinner than the opening that finds solid shapes, which
// joins each column into one hole, but the box is still found by its letters and inverted.
TEST(RecognitionCopy, ABlackBoxOfTwoColumnsOfCloseSetGlyphsIsInverted) {
  PixPtr ink(pixCreate(400, 400, 1));
  pixRasterop(ink.get(), 100, 80, 120, 240, PIX_SET, nullptr, 0, 0);
  for (int x : {130, 180}) {
    for (int y = 110; y + 16 <= 300; y += 21) pixRasterop(ink.get(), x, y, 16, 16, PIX_CLR, nullptr, 0, 0);
  }
  const PixPtr page(pixConvertTo8(ink.get(), 0));
  ASSERT_TRUE(page);
  const PixPtr copy = recognition_copy(page.get());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(dark_at(copy.get(), 188, 118));  // a glyph, dark on white
  EXPECT_TRUE(dark_at(copy.get(), 138, 286));
  EXPECT_FALSE(dark_at(copy.get(), 110, 200));  // the box's ground
}

// A column of five glyph-sized marks, and around it, too far to join it, a U of specks such as
// are left where hatching crosses screentone: the specks' box takes in the column, but they are
// no text of their own.
TEST(TextRegions, SpecksWhoseBoxTakesInAColumnAreNoRegion) {
  PixPtr ink(pixCreate(400, 400, 1));
  for (int y = 100; y < 300; y += 40) pixRasterop(ink.get(), 185, y, 30, 30, PIX_SET, nullptr, 0, 0);
  for (int y = 60; y <= 330; y += 8) {
    pixRasterop(ink.get(), 110, y, 3, 3, PIX_SET, nullptr, 0, 0);
    pixRasterop(ink.get(), 290, y, 3, 3, PIX_SET, nullptr, 0, 0);
  }
  for (int x = 110; x <= 290; x += 8) pixRasterop(ink.get(), x, 330, 3, 3, PIX_SET, nullptr, 0, 0);
  const PixPtr copy(pixConvertTo8(ink.get(), 0));
  ASSERT_TRUE(copy);
  const PageRegions page = text_regions(copy.get());
  ASSERT_EQ(page.regions.size(), 1u);
  const TextRegion& column = page.regions.front();
  EXPECT_EQ(column.left, 185);
  EXPECT_EQ(column.top, 100);
  EXPECT_EQ(column.right, 215);
  EXPECT_EQ(column.bottom, 290);
}

// A column found from ink counts, 30 px wide, in a region of two: a glyph whose stroke reaches a
// little past the column's left edge, and the right end of a stroke of the column beside it that
// reaches a little into this one. The column is read with the first glyph whole, the other
// column's stroke left out, and on white; once neither mark is there, as it lies, ground and all.
TEST(ColumnInk, TakesTheMarksMostlyWithinAColumnThatCutsMarksWholeAndLeavesOutTheRest) {
  for (const bool cut : {true, false}) {
    PixPtr ink(pixCreate(200, 200, 1));
    pixRasterop(ink.get(), 65, 40, 20, 20, PIX_SET, nullptr, 0, 0);  // within the column
    if (cut) {
      pixRasterop(ink.get(), 52, 80, 30, 20, PIX_SET, nullptr, 0, 0);   // mostly within, past its edge
      pixRasterop(ink.get(), 30, 120, 34, 20, PIX_SET, nullptr, 0, 0);  // mostly in the column beside
    }
    const PixPtr copy(pixConvertTo8(ink.get(), 0));
    ASSERT_TRUE(copy);
    pixSetPixel(copy.get(), 88, 130, 200);  // light grey ground far from the ink
    const TextRegion region{30, 40, 90, 140}, column{60, 40, 90, 140};
    TextRegion placed;
    const PixPtr crop = column_ink(copy.get(), region, column, placed);
    ASSERT_TRUE(crop);
    EXPECT_EQ(placed.left, cut ? 52 : 60) << "cut " << cut;
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.right, 90);
    EXPECT_EQ(placed.bottom, 140);
    const auto grey = [&](int x, int y) {
      l_uint32 value = 0;
      pixGetPixel(crop.get(), x - placed.left, y - placed.top, &value);
      return int(value);
    };
    EXPECT_LT(grey(70, 50), 128) << "cut " << cut;
    EXPECT_EQ(grey(88, 130), cut ? 255 : 200) << "cut " << cut;
    if (cut) {
      EXPECT_LT(grey(53, 90), 128);
      EXPECT_LT(grey(80, 90), 128);
      EXPECT_EQ(grey(62, 130), 255);
      EXPECT_EQ(grey(52, 130), 255);
    }
  }
}

// A column crop 30 px wide: two glyphs, a thin slanted stroke above the first (hatching the halo cut
// short), the same stroke between the glyphs, and a short thick slanted stroke below the last (a
// glyph's own, such as the top of "こ"). Only the stroke at the end goes.
TEST(ColumnInk, StrokesOfTextureAtAColumnsEndsAreClearedButNotAGlyphsNorBetweenGlyphs) {
  PixPtr ink(pixCreate(30, 160, 1));
  pixRenderLine(ink.get(), 5, 16, 20, 2, 1, L_SET_PIXELS);  // above the first glyph
  pixRasterop(ink.get(), 5, 30, 20, 20, PIX_SET, nullptr, 0, 0);
  pixRenderLine(ink.get(), 5, 74, 20, 60, 1, L_SET_PIXELS);  // between the glyphs
  pixRasterop(ink.get(), 5, 90, 20, 20, PIX_SET, nullptr, 0, 0);
  pixRenderLine(ink.get(), 8, 132, 16, 124, 3, L_SET_PIXELS);  // below the last
  const PixPtr crop(pixConvertTo8(ink.get(), 0));
  ASSERT_TRUE(crop);
  clear_strokes_at_column_ends(crop.get());
  for (int y = 2; y <= 16; ++y) EXPECT_FALSE(dark_at(crop.get(), 5 + (16 - y), y)) << y;
  EXPECT_TRUE(dark_at(crop.get(), 15, 40));
  EXPECT_TRUE(dark_at(crop.get(), 12, 67));
  EXPECT_TRUE(dark_at(crop.get(), 15, 100));
  EXPECT_TRUE(dark_at(crop.get(), 12, 128));
}

}  // namespace
}  // namespace pw::helpers
