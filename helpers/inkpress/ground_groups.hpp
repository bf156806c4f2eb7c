// Splitting the groups of a page where their blocks lie on different grounds: the lines of a
// caption box and a narration just under it on the panel sit close enough to group, but one
// translation drawn over both would cross the box's frame.
#pragma once

#include <opencv2/core.hpp>

#include "inkpress/page_text.hpp"

namespace pw::inkpress {

// Splits a group between two blocks in a row when one of them lies in a bubble or framed box
// (found on `page`) that the other's middle is outside of.
void split_by_ground(PageText& text, const cv::Mat& page);

}  // namespace pw::inkpress
