// The text boxes of a page sorted into a grid of cells, so the boxes near one place are found
// without looking at every box of the page: a page of thousands of boxes, most of them
// overlapping (a recognizer gone wrong on texture), stays near-linear to render.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "inkpress/page_rect.hpp"

namespace pw::inkpress {

class BoxIndex {
 public:
  // Boxes given by their number (an index into the page's blocks) and rectangle.
  struct Entry {
    std::size_t number;
    PixelRect box;
  };

  BoxIndex(int page_width, int page_height, std::vector<Entry> entries);

  // The entries whose box meets `area`, each once, in no particular order, without those
  // whose number is in `except` (sorted).
  std::vector<Entry> meeting(const PixelRect& area, std::span<const std::size_t> except = {}) const;

 private:
  std::vector<std::size_t> cells_of(const PixelRect& area) const;
  std::size_t cell_at(int x, int y) const;
  PixelRect grid() const { return {0, 0, columns_ * cell_, rows_ * cell_}; }

  std::vector<Entry> entries_;
  int cell_ = 64;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<std::vector<std::size_t>> cells_;  // entry positions in each cell, row by row
};

}  // namespace pw::inkpress
