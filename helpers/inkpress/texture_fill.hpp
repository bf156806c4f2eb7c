// Covering the pixels of lettering on screentone, hatching or artwork with the texture around
// them, copied from places nearby that hold no text.
#pragma once

#include <span>

#include <opencv2/core.hpp>

#include "inkpress/page_rect.hpp"

namespace pw::inkpress {

// The masked pixels of `area` take the texture of one place nearby, clear of `text_boxes`,
// whose unmasked pixels (and a ring around the area) match the area's best: on screentone and
// hatching a shift by whole periods, so the copy lines up with the texture around. False, with
// the page unchanged, when no place matches well enough.
bool copy_texture(cv::Mat& page, const PixelRect& area, const cv::Mat1b& mask, std::span<const PixelRect> text_boxes);

// The same tile by tile, for an area no single place matches (the texture changes across it,
// a stroke of the artwork passes by): each tile takes the place whose known pixels around and
// within it match best, and pixels filled by earlier tiles count as known for later ones.
// Gives the mask (of `area`) of the pixels no place matched, still to be filled otherwise.
cv::Mat1b patch_texture(cv::Mat& page, const PixelRect& area, const cv::Mat1b& mask,
                        std::span<const PixelRect> text_boxes);

}  // namespace pw::inkpress
