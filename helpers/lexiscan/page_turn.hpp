// Pages scanned or copied a little turned: the turn is estimated from the page's level marks
// (panel borders, rows of text), the page is read straightened, and what was found on the
// straightened page is mapped back to the page as it came.
#pragma once

#include "common/pix_image.hpp"
#include "records/ocr_records.hpp"

namespace pw::helpers {

// The turn in degrees (clockwise positive) that levels the page, or 0 when the page is level
// or the estimate is unsure.
double straightening_turn(Pix* page);

// The page turned `degrees` clockwise about its middle, at its own size, white brought in at
// the edges; null on failure.
PixPtr turned_page(Pix* page, double degrees);

// A box found on a page of `width` by `height` pixels that was turned `degrees` clockwise about
// its middle, as the box around its corners on the page before the turn.
BBox box_before_turn(const BBox& box, double degrees, double width, double height);

}  // namespace pw::helpers
