// Telling letters from the background around them: the colour of the band around a text area,
// whether that band is flat (a plain bubble) or busy (artwork), and the mask of the letters.
#pragma once

#include <limits>
#include <span>

#include <opencv2/core.hpp>

#include "inkpress/page_rect.hpp"

namespace pw::inkpress {

inline cv::Rect cv_rect(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }
inline PixelRect bounds_of(const cv::Mat& page) { return {0, 0, page.cols, page.rows}; }

// How far (largest channel difference) a pixel may stray from a flat background colour.
inline constexpr int kBackgroundTolerance = 40;
// How far a pixel may stray from its ground and still be that ground: JPEG ringing and soft
// edges near letters.
inline constexpr int kFaintTolerance = 12;

struct Background {
  cv::Vec3b colour;       // BGR median of the band
  double flat_share = 0;  // share of band pixels within kBackgroundTolerance of it
  // Plain: one colour all round (a bubble, a caption box, a blank panel). Screentone, hatching
  // and artwork stay well below: their dots and strokes take a sixth of the band or more.
  bool flat() const { return flat_share >= 0.93; }
};

// The band `band` pixels wide just outside `area`, within the page. A band that lies wholly off
// the page gives the area's own median.
Background surrounding_background(const cv::Mat& page, const PixelRect& area, int band);

// Largest channel difference of each pixel of `area` to `colour`.
cv::Mat1b colour_distance(const cv::Mat& page, const PixelRect& area, const cv::Vec3b& colour);
// ... and to the pixel at the same place of another area of the same size.
cv::Mat1b colour_distance(const cv::Mat& page, const PixelRect& area, const PixelRect& other);

// Letters of `area` against its background, as a mask of the area's size: the pixels that
// differ from it, without pieces that run into the area's edge (a bubble outline, a panel
// border or hatching passing by). On a background that is not flat, pieces lower than
// `min_height` (screentone dots) are not letters either.
// Pieces larger than `max_size` either way are artwork (used when a box is too large to hold
// only text).
cv::Mat1b letter_mask(const cv::Mat& page, const PixelRect& area, const Background& background, int min_height,
                      int max_size = std::numeric_limits<int>::max());

// Lettering on tone or hatching, as a mask of `area`: the dark pieces and the light ones
// (letters, and the halos lettered around them) that do not run into the area's edge, at
// least `min_height` high and at most `max_size` either way, with what they enclose.
cv::Mat1b lettering_on_texture(const cv::Mat& page, const PixelRect& area, int min_height, int max_size);

// The ground of the text itself: the ring `ring` pixels wide just inside `area`, where a text
// box's margin lies, so a caption box or a tight bubble is judged within its frame.
Background inner_background(const cv::Mat& page, const PixelRect& area, int ring);

// 255 where a pixel of `window` lies in one of `rects`: in time linear in their number and the
// window's size however much they overlap.
cv::Mat1b covered(const PixelRect& window, std::span<const PixelRect> rects);

// A round structuring element `radius` pixels about its centre, for growing and shrinking masks.
cv::Mat disc(int radius);

// Margin around an OCR box that still belongs to its text: anti-aliasing and boxes that sit
// a little tight.
int text_margin(const PixelRect& box);

}  // namespace pw::inkpress
