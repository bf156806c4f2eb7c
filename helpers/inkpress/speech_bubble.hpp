// Finding the plain speech bubble around a text: the closed region of the background colour
// that holds the text and nothing else that is written.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

#include "inkpress/page_rect.hpp"

namespace pw::inkpress {

struct SpeechBubble {
  PixelRect bounds;     // of the inside
  cv::Mat1b inside;     // bounds-sized: 255 inside the outline, letters included
  cv::Vec3b colour;     // BGR of its plain background
  PixelRect text_area;  // the largest upright rectangle around its middle, with a margin
  // In a tall bubble, squarer rectangles around its middle too: a horizontal translation of a
  // vertical source needs the width of the bubble more than the height of its columns.
  std::vector<PixelRect> squarer_areas;
};

// None when unsure: the surroundings of the text are not one flat colour, the region is not
// closed nearby, is far larger than the text, is mostly not background, holds marks other than
// letters (artwork), or holds another text (`other_text`: boxes of the page's other blocks).
// `companions`: boxes of other lines of the same text, whose letters it may hold.
std::optional<SpeechBubble> find_speech_bubble(const cv::Mat& page, const PixelRect& text_box,
                                               std::span<const PixelRect> other_text,
                                               std::span<const PixelRect> companions = {});

}  // namespace pw::inkpress
