/*
 * Turns page pixels into a ground colour and into masks of 0 and 255 that mark letters. The ground
 * is measured first, as the median of a band and the share of its pixels close to that;
 * letter_mask then marks what strays from it, while lettering_on_texture needs no ground and
 * splits by brightness. Both then sort connected pieces by size and drop those touching the area's
 * edge, so the area must leave room around the text. The page is only read, as four-channel
 * pixels, and a mask's origin is the corner of its area.
 */
#include "inkpress/text_mask.hpp"

#include <array>

#include <opencv2/imgproc.hpp>

namespace pw::inkpress {
namespace {

using Histogram = std::array<std::array<std::int64_t, 256>, 3>;

// Gives the lower median, the first value at which the running count reaches half of the total:
// two pixels of 10 and two of 200 give 10, not a mix such as 105.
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
  // Rows are read through raw pointers, so outer must lie within the page. An empty inner skips
  // nothing.
  for (int y = outer.y; y < outer.bottom(); ++y) {
    const auto* row = page.ptr<cv::Vec4b>(y);
    const bool inside_rows = y >= inner.y && y < inner.bottom();
    for (int x = outer.x; x < outer.right(); ++x) {
      if (inside_rows && x >= inner.x && x < inner.right()) {
        // Jumps to the last column of inner; the loop's own step then lands just past it.
        x = inner.right() - 1;
        continue;
      }
      visit(row[x]);
    }
  }
}

// The fourth channel is left out, so a difference in opacity does not count.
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
  // Closeness can be counted only once the colour is known, hence two passes over the same band.
  // The channels are counted separately, so the median colour may be one that no pixel has.
  for_band(page, outer, hole, [&](const cv::Vec4b& p) {
    for (int c = 0; c < 3; ++c) ++histogram[c][p[c]];
    ++total;
  });
  Background background;
  // flat_share is still 0 here, so an empty band counts as not flat and the division below is not
  // reached.
  if (total == 0) return background;
  for (int c = 0; c < 3; ++c) background.colour[c] = histogram_median(histogram[c], total);
  std::int64_t close = 0;
  for_band(page, outer, hole,
           [&](const cv::Vec4b& p) { close += distance(p, background.colour) <= kBackgroundTolerance; });
  background.flat_share = double(close) / double(total);
  return background;
}

// A channel difference is at most 255, so it fits a byte. The area must already be cut to the
// page.
cv::Mat1b colour_distance(const cv::Mat& page, const PixelRect& area, const cv::Vec3b& colour) {
  cv::Mat1b out(area.h, area.w);
  for (int y = 0; y < area.h; ++y) {
    const auto* row = page.ptr<cv::Vec4b>(area.y + y) + area.x;
    auto* target = out.ptr<std::uint8_t>(y);
    for (int x = 0; x < area.w; ++x) target[x] = std::uint8_t(distance(row[x], colour));
  }
  return out;
}

// The size comes from area alone, so other needs room for that size within the page as well.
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

namespace {

// Keeps the pieces of a mask that do not run into its edge, are at least `min_height` high and
// at most `max_size` either way.
void keep_inner_pieces(cv::Mat1b& mask, int min_height, int max_size) {
  cv::Mat labels, stats, centroids;
  // Pixels that meet only at a corner still form one piece. Label 0 is the background, and its
  // keep entry stays 0.
  const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  std::vector<std::uint8_t> keep(std::size_t(count), 0);
  for (int label = 1; label < count; ++label) {
    const int left = stats.at<int>(label, cv::CC_STAT_LEFT);
    const int top = stats.at<int>(label, cv::CC_STAT_TOP);
    const int right = left + stats.at<int>(label, cv::CC_STAT_WIDTH);
    const int bottom = top + stats.at<int>(label, cv::CC_STAT_HEIGHT);
    // right and bottom lie one past the piece, so a value equal to the mask's size means that it
    // touches the edge.
    keep[std::size_t(label)] = left > 0 && top > 0 && right < mask.cols && bottom < mask.rows &&
                               bottom - top >= min_height && right - left <= max_size && bottom - top <= max_size;
  }
  for (int y = 0; y < mask.rows; ++y) {
    const int* label = labels.ptr<int>(y);
    auto* m = mask.ptr<std::uint8_t>(y);
    for (int x = 0; x < mask.cols; ++x) m[x] = keep[std::size_t(label[x])] ? 255 : 0;
  }
}

// The inner pieces at least `min_height` high, and the lower ones close beside them: the dot of
// an i or a full stop belongs to its line, however small.
void keep_letter_pieces(cv::Mat1b& mask, int min_height, int max_size) {
  // The copy must be taken before mask is filtered, or the low pieces would already be gone from
  // it.
  cv::Mat1b small = mask.clone();
  keep_inner_pieces(small, 1, max_size);
  keep_inner_pieces(mask, min_height, max_size);
  cv::Mat1b near;
  // The reach equals min_height: at 4, a dot three rows above a stem is kept and one ten rows away
  // is not. Without a tall piece this mask is empty, so no low piece comes back.
  cv::dilate(mask, near, disc(min_height));
  cv::Mat1i labels;
  const int count = cv::connectedComponents(small, labels, 8, CV_32S);
  std::vector<std::uint8_t> beside(std::size_t(count), 0);
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      // One pixel within reach is enough to bring back the whole piece.
      if (near(y, x)) beside[std::size_t(labels(y, x))] = 1;
    }
  }
  // Background pixels within reach have marked label 0 too; left set, it would turn the whole
  // background into letters.
  beside[0] = 0;
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      if (beside[std::size_t(labels(y, x))]) mask(y, x) = 255;
    }
  }
}

}  // namespace

cv::Mat1b letter_mask(const cv::Mat& page, const PixelRect& area, const Background& background, int min_height,
                      int max_size) {
  const cv::Mat1b far = colour_distance(page, area, background.colour);
  cv::Mat1b mask;
  // A distance of exactly 40 is still background, in step with the count behind flat_share.
  cv::threshold(far, mask, kBackgroundTolerance, 255, cv::THRESH_BINARY);
  keep_inner_pieces(mask, background.flat() ? 1 : min_height, max_size);
  return mask;
}

cv::Mat1b lettering_on_texture(const cv::Mat& page, const PixelRect& area, int min_height, int max_size) {
  cv::Mat grey;
  cv::cvtColor(page(cv_rect(area)), grey, cv::COLOR_BGRA2GRAY);
  cv::Mat1b dark, light;
  // Grey 127 is dark and 128 is light, so before pieces are dropped each pixel is in exactly one
  // of the two masks.
  cv::threshold(grey, dark, 127, 255, cv::THRESH_BINARY_INV);
  cv::threshold(grey, light, 127, 255, cv::THRESH_BINARY);
  // Light marks smaller than a letter beside light letters are theirs (the dot of an i); dark
  // ones beside dark letters are as often the dots of the tone around them.
  keep_inner_pieces(dark, min_height, max_size);
  keep_letter_pieces(light, min_height, max_size);
  cv::Mat1b pieces = dark | light;
  // What the pieces enclose (the counters of letters, letters inside a halo) belongs to them.
  cv::Mat1b outside = pieces.clone();
  // The frame of zeros gives the fill a start in the corner and a way round the pieces. The fill
  // spreads to four neighbours only, so an outline joined just at corners still holds it back, and
  // what stays 0 is enclosed.
  cv::copyMakeBorder(outside, outside, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::floodFill(outside, cv::Point(0, 0), cv::Scalar(255));
  return pieces | ~outside(cv::Rect(1, 1, area.w, area.h));
}

Background inner_background(const cv::Mat& page, const PixelRect& area, int ring) {
  // A ring that would meet itself in the middle leaves no inside to surround, so the result is not
  // flat.
  if (area.w <= 2 * ring || area.h <= 2 * ring) return {};
  // The band around the shrunken area reaches back to the edge of area: 40 by 20 with a ring of 3
  // leaves out the middle 34 by 14.
  return surrounding_background(page, padded(area, -ring, -ring), ring);
}

cv::Mat1b covered(const PixelRect& window, std::span<const PixelRect> rects) {
  // Each rectangle adds one inside it through its four corners; running sums give the count.
  cv::Mat1i counts(window.h + 1, window.w + 1, 0);
  for (const PixelRect& rect : rects) {
    const PixelRect r = intersected(rect, window);
    if (r.empty()) continue;
    const int left = r.x - window.x, top = r.y - window.y, right = left + r.w, bottom = top + r.h;
    // Columns 1 to 2 of rows 0 to 1 put +1 at (0,1), -1 at (0,3), -1 at (2,1) and +1 at (2,3). The
    // extra row and column of counts take corners on the window's far edges.
    ++counts(top, left), --counts(top, right), --counts(bottom, left), ++counts(bottom, right);
  }
  cv::Mat1b mask(window.h, window.w);
  for (int y = 0; y < window.h; ++y) {
    int* row = counts.ptr<int>(y);
    const int* above = y > 0 ? counts.ptr<int>(y - 1) : nullptr;
    int along = 0;
    for (int x = 0; x < window.w; ++x) {
      // The mark must be read before the next line overwrites it with the finished count, which
      // the row below then adds. In that example row 0 becomes 0 1 1 0, row 1 repeats it, and the
      // -1 in row 2 brings it back to 0.
      along += row[x];
      row[x] = along + (above ? above[x] : 0);
      mask(y, x) = row[x] > 0 ? 255 : 0;
    }
  }
  return mask;
}

// The odd side gives the element a centre pixel: radius 2 is 5 by 5.
cv::Mat disc(int radius) { return cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1}); }

// The shorter side decides, so a long line gets no wider margin than a short one: 300 by 40 gives
// 5, 300 by 20 is raised from 2 to 3, and a shorter side of 96 or more gives 12.
int text_margin(const PixelRect& box) { return std::clamp(int(std::lround(0.12 * std::min(box.w, box.h))), 3, 12); }

}  // namespace pw::inkpress
