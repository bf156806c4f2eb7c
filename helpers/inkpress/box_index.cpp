/*
 * Finds the boxes that meet an area without scanning them all. The constructor lists each box's
 * index under every grid cell it touches; a query visits only the cells under its area, tests the
 * boxes there and reports each one once.
 */
#include "inkpress/box_index.hpp"

#include <algorithm>

namespace pw::inkpress {
namespace {

constexpr int kCell = 64;  // pixels; about a line of text

// Rounds up, so 64 pixels need one cell and 65 need two; a zero or negative length still gets one.
int cells_for(int length) { return std::max(1, (length + kCell - 1) / kCell); }

}  // namespace

BoxIndex::BoxIndex(int page_width, int page_height, std::vector<Entry> entries)
    : entries_(std::move(entries)),
      cell_(kCell),
      columns_(cells_for(page_width)),
      rows_(cells_for(page_height)),
      cells_(std::size_t(columns_) * std::size_t(rows_)) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    for (std::size_t cell : cells_of(entries_[i].box)) cells_[cell].push_back(i);
  }
}

std::size_t BoxIndex::cell_at(int x, int y) const {
  return std::size_t(y / cell_) * std::size_t(columns_) + std::size_t(x / cell_);
}

std::vector<std::size_t> BoxIndex::cells_of(const PixelRect& area) const {
  const PixelRect on_page = intersected(area, grid());
  std::vector<std::size_t> cells;
  if (on_page.empty()) return cells;
  // The right and bottom edges are exclusive: a box from 0 to 64 stays in cell 0, hence the minus
  // 1.
  for (int row = on_page.y / cell_; row <= (on_page.bottom() - 1) / cell_; ++row) {
    for (int column = on_page.x / cell_; column <= (on_page.right() - 1) / cell_; ++column) {
      cells.push_back(std::size_t(row) * std::size_t(columns_) + std::size_t(column));
    }
  }
  return cells;
}

std::vector<BoxIndex::Entry> BoxIndex::meeting(const PixelRect& area, std::span<const std::size_t> except) const {
  std::vector<Entry> entries;
  for (std::size_t cell : cells_of(area)) {
    for (std::size_t i : cells_[cell]) {
      // A box in several cells is taken in the first one where it meets the area.
      const PixelRect both = intersected(intersected(entries_[i].box, area), grid());
      // A box from x 50 to 150 lies in columns 0, 1 and 2, but an overlap starting at 50 counts
      // only in column 0. The binary search needs `except` in ascending order.
      if (!both.empty() && cell_at(both.x, both.y) == cell && !std::ranges::binary_search(except, entries_[i].number)) {
        entries.push_back(entries_[i]);
      }
    }
  }
  return entries;
}

}  // namespace pw::inkpress
