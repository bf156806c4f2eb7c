#include "lexiscan/page_ink.hpp"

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

}  // namespace
}  // namespace pw::helpers
