#include "inkpress/plain_room.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

// A white page with a black box from (100, 100) to (220, 300), dotted tone from x = 400.
cv::Mat page_with_box() {
  cv::Mat page(400, 600, CV_8UC4, cv::Scalar(255, 255, 255, 255));
  cv::rectangle(page, cv::Rect(100, 100, 120, 200), cv::Scalar(0, 0, 0, 255), cv::FILLED);
  for (int y = 0; y < 400; y += 6) {
    for (int x = 400; x < 600; x += 6) cv::circle(page, {x, y}, 1, cv::Scalar(0, 0, 0, 255), cv::FILLED);
  }
  return page;
}

TEST(PlainRoom, RoomGrownPastABoxStopsAMarginInsideIt) {
  const cv::Mat page = page_with_box();
  const PixelRect text{140, 150, 40, 100};
  const PixelRect room = plain_room(page, text, padded(text, 60, 20), 10);
  EXPECT_EQ(room, (PixelRect{110, 130, 100, 140}));
  // A margin larger than the space around the text never cuts into the text's own box.
  EXPECT_TRUE(contains(plain_room(page, text, padded(text, 60, 20), 50), text));
}

TEST(PlainRoom, RoomInsideThePlainGroundOrOnTextureIsKept) {
  const cv::Mat page = page_with_box();
  const PixelRect in_box{140, 150, 40, 100};
  EXPECT_EQ(plain_room(page, in_box, padded(in_box, 5, 5), 10), padded(in_box, 5, 5));
  const PixelRect on_tone{450, 150, 60, 40};
  EXPECT_EQ(plain_room(page, on_tone, padded(on_tone, 30, 10), 10), padded(on_tone, 30, 10));
  // On a blank part of the page the room stops short of the box and of the tone.
  const PixelRect on_white{300, 150, 40, 40};
  const PixelRect room = plain_room(page, on_white, padded(on_white, 100, 10), 10);
  EXPECT_EQ(room.x, 230);
  EXPECT_NEAR(room.right(), 389, 2);
  EXPECT_EQ(room.y, 140);
  EXPECT_EQ(room.h, 60);
}

}  // namespace
}  // namespace pw::inkpress
