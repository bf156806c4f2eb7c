// How far a text's room reaches over the plain ground it sits on (a black caption box, a blank
// panel), so a translation grown past its source's box stops short of the box's edge.
#pragma once

#include <opencv2/core.hpp>

#include "inkpress/page_rect.hpp"

namespace pw::inkpress {

// `area` (the grown room, holding `box`) cut to what is reachable from `box` over ground of the
// one plain colour inside `box` on the cleaned page: each side moves out while the row or column
// it takes is nearly all that colour, and a side that stops before `area`'s stops `margin` short
// of what ended it (never inside `box`). `area` unchanged when `box` holds no plain ground.
PixelRect plain_room(const cv::Mat& cleaned, const PixelRect& box, const PixelRect& area, int margin);

}  // namespace pw::inkpress
