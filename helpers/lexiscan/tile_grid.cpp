#include "lexiscan/tile_grid.hpp"

#include <algorithm>
#include <cmath>

namespace pw::helpers {
namespace {

struct Span {
  double start;
  double length;
};

// The i-th of `count` cells along a side of `size`, widened by `overlap` on both ends.
Span cell_span(int i, int count, double size, double overlap) {
  const double cell = size / count;
  const double start = std::max(std::floor(i * cell) - overlap, 0.0);
  const double end = (i == count - 1) ? size : std::ceil(i * cell + cell);
  return {start, std::min(end + overlap, size) - start};
}

}  // namespace

std::vector<Tile> makeTiles(double width, double height, int columns, int rows, double overlap) {
  std::vector<Tile> tiles;
  if (columns <= 0 || rows <= 0) return tiles;
  for (int i = 0; i < rows; ++i) {
    const Span row = cell_span(i, rows, height, overlap);
    for (int j = 0; j < columns; ++j) {
      const Span column = cell_span(j, columns, width, overlap);
      tiles.push_back(Tile{column.start, row.start, column.length, row.length});
    }
  }
  return tiles;
}

}  // namespace pw::helpers
