// Whole-pixel rectangles on a page: the areas that are cleaned, typeset and drawn.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "records/ocr_records.hpp"

namespace pw::inkpress {

// Right and bottom are exclusive: x 10 with w 5 covers pixels 10 to 14, and right() is 15.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  // Widened before multiplying, since 50000 by 50000 exceeds a 32-bit int. The empty test stops
  // two negative sides from giving a positive area.
  std::int64_t area() const { return empty() ? 0 : std::int64_t{w} * h; }
  double centre_x() const { return x + w / 2.0; }
  double centre_y() const { return y + h / 2.0; }
  bool operator==(const PixelRect&) const = default;
};

// Rectangles that merely share an edge do not meet; the result is then the default rectangle at
// the origin.
inline PixelRect intersected(const PixelRect& a, const PixelRect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.right(), b.right());
  const int bottom = std::min(a.bottom(), b.bottom());
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// Empty rectangles are skipped, so a default one does not stretch the union to the page's corner.
inline PixelRect united(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// Negative amounts shrink, possibly to an empty rectangle, and nothing is clipped to the page.
inline PixelRect padded(const PixelRect& r, int dx, int dy) { return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy}; }

inline bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

inline bool contains_point(const PixelRect& r, double px, double py) {
  return px >= r.x && px < r.right() && py >= r.y && py < r.bottom();
}

// The whole pixels a box touches, within the page; none for a box that is not finite, has no
// area or lies off the page.
inline std::optional<PixelRect> pixel_rect(const BBox& b, int page_width, int page_height) {
  // NaN would slip past the size test below, as its comparisons are false.
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.w) || !std::isfinite(b.h)) return std::nullopt;
  if (b.w <= 0 || b.h <= 0) return std::nullopt;
  // Rounds outwards: x 10.4 with w 5.2 ends at 15.6 and gives pixels 10 to 15. Clamping happens in
  // double, because converting an out-of-range value to int is undefined.
  const double left = std::clamp(std::floor(b.x), 0.0, double(page_width));
  const double top = std::clamp(std::floor(b.y), 0.0, double(page_height));
  const double right = std::clamp(std::ceil(b.x + b.w), 0.0, double(page_width));
  const double bottom = std::clamp(std::ceil(b.y + b.h), 0.0, double(page_height));
  PixelRect r{int(left), int(top), int(right - left), int(bottom - top)};
  // A box off the page collapses here: x -30 with w 20 clamps to 0 on both sides.
  if (r.empty()) return std::nullopt;
  return r;
}

}  // namespace pw::inkpress
