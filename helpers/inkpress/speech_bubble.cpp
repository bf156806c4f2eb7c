#include "inkpress/speech_bubble.hpp"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

constexpr double kMinFlatShare = 0.9;         // the band around the text must be this plain
constexpr double kMinBackgroundShare = 0.55;  // of the inside; the rest is letters
constexpr double kMaxTextRatio = 30;          // inside area over text area
// A bubble this much taller than wide (width over height) also offers rooms of these shapes.
constexpr double kTallAspect = 1 / 1.3;
constexpr double kSquarerAspects[] = {0.5, 1.0};
// A frame is at least this wide, and fills this share of the ring that wide around the inside.
constexpr int kFrameRing = 2;
constexpr double kMinFrameShare = 0.85;
// Marks inside away from the text, as a share of the inside (and a few pixels of the outline's
// own unevenness), beyond which it holds artwork and is no bubble.
constexpr double kMaxArtShare = 0.005;
constexpr int kArtAllowance = 30;

bool touches_edge(const cv::Mat1b& mask) {
  const int last_row = mask.rows - 1;
  const int last_col = mask.cols - 1;
  return cv::countNonZero(mask.row(0)) || cv::countNonZero(mask.row(last_row)) || cv::countNonZero(mask.col(0)) ||
         cv::countNonZero(mask.col(last_col));
}

// The background-like pixels connected to the band just outside the text: the piece that
// holds most of the band, and any that hold nearly as much. A band that crosses the outline
// where the text sits close to it touches the ground outside the bubble too, but only a little.
cv::Mat1b region_around(const cv::Mat1b& similar, const cv::Rect& text, int band) {
  cv::Mat labels;
  const int count = cv::connectedComponents(similar, labels, 4, CV_32S);
  const cv::Rect window(0, 0, similar.cols, similar.rows);
  const cv::Rect outer = cv::Rect(text.x - band, text.y - band, text.width + 2 * band, text.height + 2 * band) & window;
  std::vector<int> in_band(std::size_t(count), 0);
  for (int y = outer.y; y < outer.y + outer.height; ++y) {
    const int* row = labels.ptr<int>(y);
    for (int x = outer.x; x < outer.x + outer.width; ++x) {
      if (!text.contains({x, y})) ++in_band[std::size_t(row[x])];
    }
  }
  in_band[0] = 0;
  const int most = *std::ranges::max_element(in_band);
  std::vector<std::uint8_t> seeded(std::size_t(count), 0);
  for (std::size_t label = 1; label < in_band.size(); ++label) {
    seeded[label] = most > 0 && in_band[label] * 2 >= most;
  }
  cv::Mat1b region(similar.size(), 0);
  for (int y = 0; y < region.rows; ++y) {
    const int* row = labels.ptr<int>(y);
    auto* out = region.ptr<std::uint8_t>(y);
    for (int x = 0; x < region.cols; ++x) out[x] = seeded[std::size_t(row[x])] ? 255 : 0;
  }
  return region;
}

// The region with its holes (the letters) filled. The region must not touch the mask's edge.
cv::Mat1b filled(const cv::Mat1b& region) {
  cv::Mat1b flood = region.clone();
  cv::floodFill(flood, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
  cv::Mat1b inside;
  cv::compare(flood, 128, inside, cv::CMP_NE);
  return inside;
}

bool all_set(const cv::Mat& integral, const cv::Rect& r) {
  const auto at = [&](int x, int y) { return integral.at<int>(y, x); };
  const int sum = at(r.x + r.width, r.y + r.height) - at(r.x, r.y + r.height) - at(r.x + r.width, r.y) + at(r.x, r.y);
  return sum == r.width * r.height;
}

// Grows a rectangle from the deepest point of the shape, keeping roughly the shape's aspect,
// one pixel a side at a time while it stays inside.
cv::Rect inscribed_rect(const cv::Mat1b& shape, double aspect) {
  cv::Mat dist;
  cv::distanceTransform(shape, dist, cv::DIST_L2, 3);
  double deepest = 0;
  cv::Point centre;
  cv::minMaxLoc(dist, nullptr, &deepest, nullptr, &centre);
  if (deepest <= 0) return {};
  cv::Mat ones, integral;
  cv::threshold(shape, ones, 0, 1, cv::THRESH_BINARY);
  cv::integral(ones, integral, CV_32S);
  const cv::Rect bounds(0, 0, shape.cols, shape.rows);
  cv::Rect rect(centre.x, centre.y, 1, 1);
  const auto try_grow = [&](cv::Rect grown) {
    if ((grown & bounds) != grown || !all_set(integral, grown)) return false;
    rect = grown;
    return true;
  };
  const auto grow = [&](bool horizontal) {
    const cv::Rect both = horizontal ? cv::Rect(rect.x - 1, rect.y, rect.width + 2, rect.height)
                                     : cv::Rect(rect.x, rect.y - 1, rect.width, rect.height + 2);
    const cv::Rect low = horizontal ? cv::Rect(rect.x - 1, rect.y, rect.width + 1, rect.height)
                                    : cv::Rect(rect.x, rect.y - 1, rect.width, rect.height + 1);
    const cv::Rect high = horizontal ? cv::Rect(rect.x, rect.y, rect.width + 1, rect.height)
                                     : cv::Rect(rect.x, rect.y, rect.width, rect.height + 1);
    return try_grow(both) || try_grow(low) || try_grow(high);
  };
  for (;;) {
    const bool wider = rect.width < aspect * rect.height;
    if (!grow(wider) && !grow(!wider)) break;
  }
  return rect;
}

PixelRect from_cv(const cv::Rect& r, const PixelRect& origin) {
  return {origin.x + r.x, origin.y + r.y, r.width, r.height};
}

bool holds_other_text(const cv::Mat1b& inside, const PixelRect& bounds, std::span<const PixelRect> other_text) {
  for (const auto& box : other_text) {
    const int cx = int(box.centre_x()) - bounds.x;
    const int cy = int(box.centre_y()) - bounds.y;
    if (cx >= 0 && cy >= 0 && cx < inside.cols && cy < inside.rows && inside(cy, cx)) return true;
  }
  return false;
}

// How the ground around a text is sampled: the band `band` wide around the text padded by `pad`.
struct Probe {
  int pad;
  int band;
};

// Whether the inside holds marks away from the text (`letters`, in the window): a bubble holds
// only its letters, a panel taken for one holds artwork too.
bool holds_art(const cv::Mat1b& inside, const cv::Mat1b& region, std::span<const PixelRect> letters) {
  cv::Mat1b marks = inside & ~region;
  marks.setTo(0, covered({0, 0, marks.cols, marks.rows}, letters));
  return cv::countNonZero(marks) > kMaxArtShare * cv::countNonZero(inside) + kArtAllowance;
}

// Whether the inside is closed by a frame or an outline all round, not by the dots or strokes of
// a texture with the ground showing between them (a light halo lettered on tone): the ring just
// outside it is of other colours nearly everywhere.
bool framed(const cv::Mat1b& inside, const cv::Mat1b& similar) {
  cv::Mat1b ring;
  cv::dilate(inside, ring, disc(kFrameRing));
  ring &= ~inside;
  const int all = cv::countNonZero(ring);
  return all > 0 && cv::countNonZero(ring & ~similar) >= kMinFrameShare * all;
}

std::optional<SpeechBubble> bubble_by(const cv::Mat& page, const PixelRect& text_box,
                                      std::span<const PixelRect> other_text, std::span<const PixelRect> companions,
                                      const Probe& probe, const Background& background) {
  const PixelRect around = padded(text_box, probe.pad, probe.pad);

  const int reach = int(0.9 * std::max(text_box.w, text_box.h)) + 40;
  const PixelRect window = intersected(padded(text_box, reach, reach), bounds_of(page));
  cv::Mat1b similar;
  cv::compare(colour_distance(page, window, background.colour), kBackgroundTolerance, similar, cv::CMP_LE);
  const cv::Rect text_in_window(around.x - window.x, around.y - window.y, around.w, around.h);
  const cv::Mat1b region = region_around(similar, text_in_window, probe.band);
  if (touches_edge(region)) return std::nullopt;

  const cv::Mat1b inside_window = filled(region);
  const cv::Rect inside_rect = cv::boundingRect(inside_window);
  const std::int64_t inside_area = cv::countNonZero(inside_window);
  if (inside_area == 0 || double(cv::countNonZero(region)) < kMinBackgroundShare * double(inside_area))
    return std::nullopt;
  if (double(inside_area) > kMaxTextRatio * double(text_box.area()) + 40'000.0 ||
      inside_area * 2 > std::int64_t{page.cols} * page.rows) {
    return std::nullopt;
  }
  std::vector<PixelRect> letters;
  for (const PixelRect& box : companions) letters.push_back(box);
  letters.push_back(text_box);
  for (PixelRect& box : letters) {
    const int reach = 2 * text_margin(box) + 2;
    box = padded({box.x - window.x, box.y - window.y, box.w, box.h}, reach, reach);
  }
  if (holds_art(inside_window, region, letters)) return std::nullopt;
  if (probe.pad == 0 && !framed(inside_window, similar)) return std::nullopt;

  SpeechBubble bubble;
  bubble.bounds = from_cv(inside_rect, window);
  bubble.inside = inside_window(inside_rect).clone();
  bubble.colour = background.colour;
  if (intersected(text_box, bubble.bounds).area() * 10 < text_box.area() * 9) return std::nullopt;
  if (holds_other_text(bubble.inside, bubble.bounds, other_text)) return std::nullopt;

  const int inset = std::max(3, int(std::lround(0.07 * std::min(bubble.bounds.w, bubble.bounds.h))));
  cv::Mat1b shape;
  cv::erode(bubble.inside, shape, disc(inset), {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  const double aspect = double(bubble.bounds.w) / bubble.bounds.h;
  bubble.text_area = from_cv(inscribed_rect(shape, aspect), bubble.bounds);
  // Text goes where the original was: a room beside it is some other ground.
  if (intersected(bubble.text_area, text_box).empty()) return std::nullopt;
  for (double squarer : kSquarerAspects) {
    if (squarer > kTallAspect * aspect)
      bubble.squarer_areas.push_back(from_cv(inscribed_rect(shape, squarer), bubble.bounds));
  }
  return bubble;
}

}  // namespace

std::optional<SpeechBubble> find_speech_bubble(const cv::Mat& page, const PixelRect& text_box,
                                               std::span<const PixelRect> other_text,
                                               std::span<const PixelRect> companions) {
  const int margin = text_margin(text_box);
  // The band a little way out judges a bubble with room around its text; the band just
  // outside the letters, a caption box whose frame passes close by with tone beyond it.
  for (const Probe& probe : {Probe{margin, std::max(4, margin)}, Probe{0, std::max(2, margin / 2)}}) {
    const Background background = surrounding_background(page, padded(text_box, probe.pad, probe.pad), probe.band);
    if (background.flat_share >= kMinFlatShare)
      return bubble_by(page, text_box, other_text, companions, probe, background);
  }
  return std::nullopt;
}

}  // namespace pw::inkpress
