/*
 * Works out where a translation goes and how large its type may be, from sizes and options alone,
 * with no state kept between calls. A usable bubble area settles the place before the fit mode is
 * looked at; only without one is the box grown, cut to the page and tested against other text.
 */
#include "inkpress/text_area.hpp"

#include <algorithm>
#include <cmath>

namespace pw::inkpress {
namespace {

constexpr double kReadableBoost = 1.15;
constexpr double kStrictFloor = 0.6;
constexpr double kSmallestSize = 6;

struct Growth {
  double width;         // factor on the box's width
  double column_width;  // a narrow box widens towards this share of its height
  double column_limit;  // ... but to at most this factor of its width
  double height;        // factor on the box's height
};

// Half of the extra size goes on each side, so the box keeps its centre. With the balanced factors
// a 40 by 200 column becomes max(44, min(140, 100)) = 100 wide and 212 high.
PixelRect grown(const PixelRect& box, const Growth& g) {
  const double w = std::max(box.w * g.width, std::min(box.h * g.column_width, box.w * g.column_limit));
  const double h = box.h * g.height;
  const int dx = int(std::lround((w - box.w) / 2));
  const int dy = int(std::lround((h - box.h) / 2));
  return padded(box, dx, dy);
}

}  // namespace

// The smaller ratio wins: a 1200 by 17000 strip stays at 1 although its area alone would give
// about 3.2.
double page_type_scale(int page_width, int page_height) {
  const double by_width = page_width / kReferenceWidth;
  const double by_area = std::sqrt(double(page_width) * page_height / kReferenceArea);
  return std::max(1.0, std::min(by_width, by_area));
}

SizeRange font_sizes(const RenderOptions& options, int page_width, int page_height) {
  const double scale = options.font_scale * page_type_scale(page_width, page_height);
  SizeRange sizes{0, options.min_font_size * scale, options.max_font_size * scale};
  if (options.fit == FitMode::Readable) {
    sizes.least *= kReadableBoost;
    sizes.most *= kReadableBoost;
  }
  // The outer min keeps smallest from passing least when that is already under 6: a least of 20
  // gives 12, 8 gives 6 and 5 gives 5.
  sizes.smallest = std::min(sizes.least, std::max(kSmallestSize, sizes.least * kStrictFloor));
  return sizes;
}

PixelRect text_area(const PixelRect& group_box, const std::optional<PixelRect>& bubble_area, FitMode fit,
                    int page_width, int page_height, std::span<const PixelRect> others) {
  if (bubble_area && !bubble_area->empty()) {
    return bubble_area->area() >= group_box.area() ? *bubble_area : group_box;
  }
  if (fit == FitMode::Strict) return group_box;
  const Growth growth = fit == FitMode::Readable ? Growth{1.25, 1.0, 3.0, 1.15} : Growth{1.1, 0.7, 2.5, 1.06};
  const PixelRect area = intersected(grown(group_box, growth), {0, 0, page_width, page_height});
  // One overlap discards the whole growth, so the group's own boxes must not be among the others.
  for (const auto& other : others) {
    if (!intersected(area, other).empty()) return group_box;
  }
  return area;
}

}  // namespace pw::inkpress
