#include "lexiscan/page_turn.hpp"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "common/pix_image.hpp"
#include "support/helper_programs.hpp"

namespace pw::helpers {
namespace {

// The bounding box of the image's dark pixels.
BBox ink_box(Pix* image) {
  PixPtr gray(pixConvertTo8(image, 0));
  PixPtr binary(pixThresholdToBinary(gray.get(), 128));
  Box* box = nullptr;
  pixClipBoxToForeground(binary.get(), nullptr, nullptr, &box);
  l_int32 x = 0, y = 0, w = 0, h = 0;
  boxGetGeometry(box, &x, &y, &w, &h);
  boxDestroy(&box);
  return BBox{double(x), double(y), double(w), double(h)};
}

TEST(PageTurn, ATurnedPageIsFoundAndTurnedBack) {
  const auto& page = testing::generated_page(test_pages::PageKind::MangaMedium, "png", 2);
  auto loaded = load_image(page.image, kRecognitionLimits);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(straightening_turn(loaded->get()), 0);  // drawn level
  for (double degrees : {0.5, -0.3}) {
    PixPtr turned = turned_page(loaded->get(), degrees);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(straightening_turn(turned.get()), -degrees, 0.06) << degrees;
  }
}

TEST(PageTurn, BoxesOnTheTurnedPageMapBackToThePage) {
  PixPtr page(pixCreate(400, 600, 8));
  pixSetAll(page.get());
  Box* block = boxCreate(300, 60, 40, 200);  // a column near a corner moves the most
  pixClearInRect(page.get(), block);
  boxDestroy(&block);
  for (double degrees : {0.6, -0.6}) {
    PixPtr turned = turned_page(page.get(), degrees);
    const BBox back = box_before_turn(ink_box(turned.get()), degrees, 400, 600);
    // The box around a turned box is wider by its height times the turn's sine (about 2 px).
    EXPECT_NEAR(back.x, 300, 3) << degrees;
    EXPECT_NEAR(back.y, 60, 3) << degrees;
    EXPECT_NEAR(back.x + back.w, 340, 3) << degrees;
    EXPECT_NEAR(back.y + back.h, 260, 3) << degrees;
  }
}

}  // namespace
}  // namespace pw::helpers
