// The overlapping grid of tiles that tiled recognition cuts a page into.
#pragma once

#include <vector>

#include "records/ocr_records.hpp"

namespace pw::helpers {

// Whole pixels of the page.
using Tile = BBox;

// Row by row from the top, each row from the left; every tile reaches `overlap` pixels past
// each cut, clipped to the page.
std::vector<Tile> makeTiles(double width, double height, int columns, int rows, double overlap);

}  // namespace pw::helpers
