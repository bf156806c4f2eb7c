#include "inkpress/texture_fill.hpp"

#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

// A texture matches where its known pixels differ by less than this (grey levels, root mean square).
constexpr double kTextureMismatch = 40;
constexpr int kTextureRing = 6;     // pixels of context around an area compared with the texture
constexpr int kTextureSearch = 24;  // wider than the period of any screentone
constexpr int kTile = 12;
constexpr int kTileSearch = 64;
// A tile is matched only when this share of it and its ring is known.
constexpr double kMinKnownShare = 0.3;

// Whether a place matches: the mean squared difference of the known pixels within `limit`.
bool within(double squared_difference, const cv::Mat1b& known, double limit) {
  const double known_pixels = std::max(1, cv::countNonZero(known));
  return squared_difference / known_pixels <= limit * limit;
}

// A tile of fine hatching or grain matches no place to the pixel, but any place of the same
// texture suits it better than a smudge: a tile matches where its difference is no worse than
// that of two unrelated samples of its known pixels, or within the plain limit.
double tile_limit(const cv::Mat& template_grey, const cv::Mat1b& known) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(template_grey, mean, deviation, known);
  return std::max(kTextureMismatch, deviation[0] * std::sqrt(2.0));
}

cv::Mat grey_of(const cv::Mat& page, const PixelRect& rect) {
  cv::Mat grey;
  cv::cvtColor(page(cv_rect(rect)), grey, cv::COLOR_BGRA2GRAY);
  return grey;
}

// Marks, in `blocked` (the window's size), every pixel within a text box or its margin.
void block_text(cv::Mat1b& blocked, const PixelRect& window, std::span<const PixelRect> text_boxes) {
  std::vector<PixelRect> reaches;
  for (const PixelRect& box : text_boxes) reaches.push_back(padded(box, text_margin(box), text_margin(box)));
  blocked |= covered(window, reaches);
}

// Rules out, in a match result over `window`, every place whose copied part (`copied`, placed
// relative to the place) would take a blocked pixel.
void exclude_blocked(cv::Mat& result, const cv::Mat1b& blocked, const cv::Rect& copied) {
  cv::Mat1i sums;
  cv::integral(blocked / 255, sums, CV_32S);
  for (int y = 0; y < result.rows; ++y) {
    auto* row = result.ptr<float>(y);
    const int top = y + copied.y, bottom = top + copied.height;
    for (int x = 0; x < result.cols; ++x) {
      const int left = x + copied.x, right = left + copied.width;
      const int inside = sums(bottom, right) - sums(top, right) - sums(bottom, left) + sums(top, left);
      if (inside > 0) row[x] = std::numeric_limits<float>::max();
    }
  }
}

struct Place {
  double squared_difference = 0;  // over the known pixels
  cv::Point at;                   // of the framed area's copy, in the window
};

// The place in the window (`grey`) whose copy of the framed area differs least from it over
// the known pixels, among those whose `copied` part (relative to the place) takes no blocked pixel.
Place best_place(const cv::Mat& grey, const cv::Rect& framed, const cv::Mat1b& known, const cv::Mat1b& blocked,
                 const cv::Rect& copied) {
  cv::Mat result;
  cv::matchTemplate(grey, grey(framed), result, cv::TM_SQDIFF, known);
  exclude_blocked(result, blocked, copied);
  Place place;
  cv::minMaxLoc(result, &place.squared_difference, nullptr, &place.at);
  return place;
}

// Fills the pending pixels of one tile from the best place nearby; clears them in `pending`.
void patch_tile(cv::Mat& page, const PixelRect& area, const PixelRect& tile, cv::Mat1b& pending,
                std::span<const PixelRect> text_boxes) {
  const PixelRect framed = intersected(padded(tile, kTextureRing, kTextureRing), bounds_of(page));
  const PixelRect window = intersected(padded(framed, kTileSearch, kTileSearch), bounds_of(page));
  if (window.w <= framed.w || window.h <= framed.h) return;
  const auto local = [](const PixelRect& r, const PixelRect& origin) {
    return cv::Rect(r.x - origin.x, r.y - origin.y, r.w, r.h);
  };
  const PixelRect pending_part = intersected(window, area);
  cv::Mat1b blocked(window.h, window.w, std::uint8_t(0));
  block_text(blocked, window, text_boxes);
  blocked(local(pending_part, window)) |= pending(local(pending_part, area));
  cv::Mat1b known(framed.h, framed.w, std::uint8_t(255));
  const PixelRect framed_part = intersected(framed, area);
  known(local(framed_part, framed)).setTo(0, pending(local(framed_part, area)));
  if (cv::countNonZero(known) < kMinKnownShare * double(framed.area())) return;
  const cv::Mat grey = grey_of(page, window);
  // The copied tile must lie clear of text and of pixels still to fill; its ring may not.
  const Place best = best_place(grey, local(framed, window), known, blocked, local(tile, framed));
  if (!within(best.squared_difference, known, tile_limit(grey(local(framed, window)), known))) return;
  const PixelRect source{window.x + best.at.x + (tile.x - framed.x), window.y + best.at.y + (tile.y - framed.y), tile.w,
                         tile.h};
  cv::Mat1b to_fill = pending(local(tile, area));
  page(cv_rect(source)).copyTo(page(cv_rect(tile)), to_fill);
  to_fill.setTo(0);
}

}  // namespace

bool copy_texture(cv::Mat& page, const PixelRect& area, const cv::Mat1b& mask, std::span<const PixelRect> text_boxes) {
  const PixelRect framed = intersected(padded(area, kTextureRing, kTextureRing), bounds_of(page));
  const int reach = std::max(area.w, area.h) + kTextureSearch;
  const PixelRect window = intersected(padded(framed, reach, reach), bounds_of(page));
  if (window.w <= framed.w || window.h <= framed.h) return false;
  const cv::Mat grey = grey_of(page, window);
  const cv::Rect in_window(framed.x - window.x, framed.y - window.y, framed.w, framed.h);
  cv::Mat1b known(framed.h, framed.w, std::uint8_t(255));
  known(cv::Rect(area.x - framed.x, area.y - framed.y, area.w, area.h)).setTo(0, mask);
  // No place that overlaps the area itself or any text.
  cv::Mat1b blocked(window.h, window.w, std::uint8_t(0));
  blocked(in_window).setTo(255);
  block_text(blocked, window, text_boxes);
  const Place best = best_place(grey, in_window, known, blocked, {0, 0, framed.w, framed.h});
  if (!within(best.squared_difference, known, kTextureMismatch)) return false;
  const PixelRect source{window.x + best.at.x + (area.x - framed.x), window.y + best.at.y + (area.y - framed.y), area.w,
                         area.h};
  // Only what differs from the texture changes: where letters and halo leave it, it stays.
  cv::Mat1b differs;
  cv::compare(colour_distance(page, area, source), kFaintTolerance, differs, cv::CMP_GT);
  cv::dilate(differs & mask, differs, disc(1));
  page(cv_rect(source)).copyTo(page(cv_rect(area)), differs & mask);
  return true;
}

cv::Mat1b patch_texture(cv::Mat& page, const PixelRect& area, const cv::Mat1b& mask,
                        std::span<const PixelRect> text_boxes) {
  cv::Mat1b pending = mask.clone();
  for (int y = 0; y < area.h; y += kTile) {
    for (int x = 0; x < area.w; x += kTile) {
      const PixelRect tile{area.x + x, area.y + y, std::min(kTile, area.w - x), std::min(kTile, area.h - y)};
      if (cv::countNonZero(pending(cv::Rect(x, y, tile.w, tile.h))) > 0)
        patch_tile(page, area, tile, pending, text_boxes);
    }
  }
  return pending;
}

}  // namespace pw::inkpress
