#include "inkpress/text_mask.hpp"

#include <array>

#include <opencv2/imgproc.hpp>

namespace pw::inkpress {
namespace {

using Histogram = std::array<std::array<std::int64_t, 256>, 3>;

std::uint8_t histogram_median(const std::array<std::int64_t, 256>& counts, std::int64_t total) {
  std::int64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += counts[v];
    if (seen * 2 >= total) return std::uint8_t(v);
  }
  return 255;
}

// Calls `visit` for every pixel of `outer` outside `inner`.
template <class Visit>
void for_band(const cv::Mat& page, const PixelRect& outer, const PixelRect& inner, Visit visit) {
  for (int y = outer.y; y < outer.bottom(); ++y) {
    const auto* row = page.ptr<cv::Vec4b>(y);
    const bool inside_rows = y >= inner.y && y < inner.bottom();
    for (int x = outer.x; x < outer.right(); ++x) {
      if (inside_rows && x >= inner.x && x < inner.right()) {
        x = inner.right() - 1;
        continue;
      }
      visit(row[x]);
    }
  }
}

int distance(const cv::Vec4b& p, const cv::Vec3b& c) {
  return std::max({std::abs(p[0] - c[0]), std::abs(p[1] - c[1]), std::abs(p[2] - c[2])});
}

}  // namespace

Background surrounding_background(const cv::Mat& page, const PixelRect& area, int band) {
  const PixelRect inner = intersected(area, bounds_of(page));
  PixelRect outer = intersected(padded(area, band, band), bounds_of(page));
  PixelRect hole = inner;
  if (outer.area() == inner.area()) hole = {};  // nothing around it: judge the area itself
  Histogram histogram{};
  std::int64_t total = 0;
  for_band(page, outer, hole, [&](const cv::Vec4b& p) {
    for (int c = 0; c < 3; ++c) ++histogram[c][p[c]];
    ++total;
  });
  Background background;
  if (total == 0) return background;
  for (int c = 0; c < 3; ++c) background.colour[c] = histogram_median(histogram[c], total);
  std::int64_t close = 0;
  for_band(page, outer, hole, [&](const cv::Vec4b& p) { close += distance(p, background.colour) <= kBackgroundTolerance; });
  background.flat_share = double(close) / double(total);
  return background;
}

cv::Mat1b colour_distance(const cv::Mat& page, const PixelRect& area, const cv::Vec3b& colour) {
  cv::Mat1b out(area.h, area.w);
  for (int y = 0; y < area.h; ++y) {
    const auto* row = page.ptr<cv::Vec4b>(area.y + y) + area.x;
    auto* target = out.ptr<std::uint8_t>(y);
    for (int x = 0; x < area.w; ++x) target[x] = std::uint8_t(distance(row[x], colour));
  }
  return out;
}

cv::Mat1b colour_distance(const cv::Mat& page, const PixelRect& area, const PixelRect& other) {
  cv::Mat1b out(area.h, area.w);
  for (int y = 0; y < area.h; ++y) {
    const auto* row = page.ptr<cv::Vec4b>(area.y + y) + area.x;
    const auto* twin = page.ptr<cv::Vec4b>(other.y + y) + other.x;
    auto* target = out.ptr<std::uint8_t>(y);
    for (int x = 0; x < area.w; ++x) target[x] = std::uint8_t(distance(row[x], {twin[x][0], twin[x][1], twin[x][2]}));
  }
  return out;
}

cv::Mat1b letter_mask(const cv::Mat& page, const PixelRect& area, const Background& background, int min_height) {
  const cv::Mat1b far = colour_distance(page, area, background.colour);
  cv::Mat1b mask;
  cv::threshold(far, mask, kBackgroundTolerance, 255, cv::THRESH_BINARY);
  if (background.flat()) min_height = 1;
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  std::vector<std::uint8_t> keep(std::size_t(count), 0);
  for (int label = 1; label < count; ++label) {
    const int left = stats.at<int>(label, cv::CC_STAT_LEFT);
    const int top = stats.at<int>(label, cv::CC_STAT_TOP);
    const int right = left + stats.at<int>(label, cv::CC_STAT_WIDTH);
    const int bottom = top + stats.at<int>(label, cv::CC_STAT_HEIGHT);
    keep[std::size_t(label)] =
        left > 0 && top > 0 && right < area.w && bottom < area.h && bottom - top >= min_height;
  }
  for (int y = 0; y < mask.rows; ++y) {
    const int* label = labels.ptr<int>(y);
    auto* m = mask.ptr<std::uint8_t>(y);
    for (int x = 0; x < mask.cols; ++x) m[x] = keep[std::size_t(label[x])] ? 255 : 0;
  }
  return mask;
}

cv::Mat disc(int radius) { return cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1}); }

int text_margin(const PixelRect& box) {
  return std::clamp(int(std::lround(0.12 * std::min(box.w, box.h))), 3, 12);
}

}  // namespace pw::inkpress
