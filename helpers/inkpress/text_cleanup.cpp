#include "inkpress/text_cleanup.hpp"

#include <algorithm>
#include <limits>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "inkpress/text_mask.hpp"
#include "inkpress/texture_fill.hpp"

namespace pw::inkpress {
namespace {

constexpr int kMaxHalo = 8;
// A light ring inside a text area is a bubble's ground when this share of the band around
// the area is of its colour too.
constexpr double kFrameShare = 0.8;
constexpr int kFrameBand = 4;
constexpr int kTexturePieces = 6;  // small pieces in that band that make it texture
// A box larger than this share of the page is no text line (a bad recognition or vision-fix
// box): only glyph-sized marks in it are letters, never the artwork.
constexpr double kOversizeShare = 0.2;
constexpr int kGlyphDivisor = 10;  // of the page's shorter side: the largest glyph

PixelRect with_margin(const cv::Mat& page, const PixelRect& box) {
  const int margin = text_margin(box);
  return intersected(padded(box, margin, margin), bounds_of(page));
}

cv::Scalar opaque(const cv::Vec3b& bgr) { return {double(bgr[0]), double(bgr[1]), double(bgr[2]), 255}; }

int line_thickness(const PixelRect& box) { return std::min(box.w, box.h); }

// Where marks of a line may still lie beyond its OCR box: Thai tone marks stacked over a vowel
// fall outside the recognizer's box.
PixelRect mark_reach(const cv::Mat& page, const PixelRect& box) {
  const int reach = text_margin(box) + std::max(3, int(std::lround(0.3 * line_thickness(box))));
  return intersected(padded(box, reach, reach), bounds_of(page));
}

// Drops the pieces of `letters` (a mask of `area`) that lie beyond `core` and touch the box of
// another block: those are that block's letters.
void drop_neighbours_letters(cv::Mat1b& letters, const PixelRect& area, const PixelRect& core,
                             std::span<const PixelRect> other_text) {
  cv::Mat1i labels;
  const int count = cv::connectedComponents(letters, labels, 8, CV_32S);
  std::vector<std::uint8_t> in_core(std::size_t(count), 0), in_other(std::size_t(count), 0);
  const auto mark = [&](const cv::Mat1b& where, std::vector<std::uint8_t>& seen) {
    for (int y = 0; y < where.rows; ++y) {
      for (int x = 0; x < where.cols; ++x) {
        if (where(y, x)) seen[std::size_t(labels(y, x))] = 1;
      }
    }
  };
  mark(covered(area, std::span(&core, 1)), in_core);
  mark(covered(area, other_text), in_other);
  for (int y = 0; y < letters.rows; ++y) {
    for (int x = 0; x < letters.cols; ++x) {
      const auto label = std::size_t(labels(y, x));
      if (label != 0 && in_other[label] && !in_core[label]) letters(y, x) = 0;
    }
  }
}

bool oversize(const cv::Mat& page, const PixelRect& box) {
  return double(box.area()) > kOversizeShare * double(page.cols) * page.rows;
}

// A stroke of the artwork that runs through a line joins its letters into one piece reaching
// past the area's edge, which the letter mask leaves out. Within the box itself such a piece is
// letters where it spans half the line's thickness or more both ways; a border or an outline
// passing by is thinner there.
void add_crossed_letters(cv::Mat1b& letters, const cv::Mat& page, const PixelRect& area, const PixelRect& box,
                         const Background& background) {
  const PixelRect core = intersected(box, area);
  if (core.empty()) return;
  const cv::Rect local(core.x - area.x, core.y - area.y, core.w, core.h);
  cv::Mat1b marks;
  cv::threshold(colour_distance(page, core, background.colour), marks, kBackgroundTolerance, 255, cv::THRESH_BINARY);
  marks &= ~letters(local);
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(marks, labels, stats, centroids, 8, CV_32S);
  const int least = std::max(2, line_thickness(box) / 2);
  for (int label = 1; label < count; ++label) {
    if (stats.at<int>(label, cv::CC_STAT_WIDTH) >= least && stats.at<int>(label, cv::CC_STAT_HEIGHT) >= least) {
      letters(local).setTo(255, labels == label);
    }
  }
}

// Plain ground: the letters grown over their anti-aliased edges and over faint pixels close to
// them (JPEG ringing) take the ground's colour. Gives the area that may have changed.
PixelRect fill_letters(cv::Mat& page, const PixelRect& box, const Background& background,
                       std::span<const PixelRect> other_text, int max_size, const PixelRect& within) {
  const PixelRect area = intersected(mark_reach(page, box), within);
  if (area.empty()) return area;
  cv::Mat1b letters = letter_mask(page, area, background, 1, max_size);
  if (!oversize(page, box)) add_crossed_letters(letters, page, area, box, background);
  drop_neighbours_letters(letters, area, with_margin(page, box), other_text);
  cv::Mat1b near, edges, faint;
  cv::dilate(letters, near, disc(4));
  cv::dilate(letters, edges, disc(2));
  cv::compare(colour_distance(page, area, background.colour), kFaintTolerance, faint, cv::CMP_GT);
  page(cv_rect(area)).setTo(opaque(background.colour), edges | (near & faint));
  return area;
}

void inpaint_area(cv::Mat& page, const PixelRect& area, const cv::Mat1b& mask) {
  const PixelRect context = intersected(padded(area, 8, 8), bounds_of(page));
  cv::Mat bgr;
  cv::cvtColor(page(cv_rect(context)), bgr, cv::COLOR_BGRA2BGR);
  cv::Mat1b full(context.h, context.w, std::uint8_t(0));
  mask.copyTo(full(cv::Rect(area.x - context.x, area.y - context.y, area.w, area.h)));
  cv::Mat repaired, bgra;
  cv::inpaint(bgr, full, repaired, 5, cv::INPAINT_TELEA);
  cv::cvtColor(repaired, bgra, cv::COLOR_BGR2BGRA);
  bgra.copyTo(page(cv_rect(context)), full);
}

// How far the letters' halo reaches: the typical distance from the edge of the letters to the
// nearest dark pixel of the texture around them.
int halo_radius(const cv::Mat& page, const PixelRect& area, const cv::Mat1b& lettering) {
  cv::Mat grey;
  cv::cvtColor(page(cv_rect(area)), grey, cv::COLOR_BGRA2GRAY);
  cv::Mat1b grown, texture;
  cv::dilate(lettering, grown, disc(1));
  cv::threshold(grey, texture, 127, 255, cv::THRESH_BINARY_INV);
  texture &= ~grown;
  if (cv::countNonZero(texture) == 0) return 1;
  cv::Mat distance;
  cv::distanceTransform(~texture, distance, cv::DIST_L2, 3);
  std::vector<float> edge;
  const cv::Mat1b rim = grown & ~lettering;
  for (int y = 0; y < rim.rows; ++y) {
    for (int x = 0; x < rim.cols; ++x) {
      if (rim(y, x)) edge.push_back(distance.at<float>(y, x));
    }
  }
  if (edge.empty()) return 1;
  const auto third = edge.begin() + std::ptrdiff_t(edge.size() / 3);
  std::ranges::nth_element(edge, third);
  return std::clamp(int(std::lround(*third)), 1, kMaxHalo);
}

// Screentone, hatching, artwork: the lettering with its halo is covered with the texture of a
// place nearby, else tile by tile with that of places nearby, and what no place matches is
// inpainted: never left in place.
void cover_letters(cv::Mat& page, const PixelRect& box, const PixelRect& area, std::span<const PixelRect> text_boxes,
                   int max_size) {
  const int line = line_thickness(box);
  const cv::Mat1b lettering = lettering_on_texture(page, area, std::max(4, int(0.3 * line)), max_size);
  if (cv::countNonZero(lettering) == 0) return;
  cv::Mat1b mask;
  cv::dilate(lettering, mask, disc(halo_radius(page, area, lettering) + 2));
  if (copy_texture(page, area, mask, text_boxes)) return;
  const cv::Mat1b left = patch_texture(page, area, mask, text_boxes);
  if (cv::countNonZero(left) > 0) inpaint_area(page, area, left);
}

// Whether a plain ring inside a text area is the ground of a frame (a dark caption box; a
// bubble whose outline passes close by, so most of the band around is of its colour too)
// rather than a light halo lettered on tone or hatching, whose band around is texture.
bool within_frame(const cv::Mat& page, const PixelRect& area, const Background& inner) {
  const bool dark = inner.colour[0] + inner.colour[1] + inner.colour[2] < 3 * 128;
  if (dark) return true;
  const PixelRect outer = intersected(padded(area, kFrameBand, kFrameBand), bounds_of(page));
  cv::Mat1b far;
  cv::compare(colour_distance(page, outer, inner.colour), kBackgroundTolerance, far, cv::CMP_GT);
  far(cv::Rect(area.x - outer.x, area.y - outer.y, area.w, area.h)).setTo(0);
  const int band = outer.area() - area.area();
  if (band == 0) return true;
  if (cv::countNonZero(far) > (1 - kFrameShare) * band) return false;
  // What else lies in the band is an outline passing by, not the dots or strokes of a texture.
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(far, labels, stats, centroids, 8, CV_32S);
  int pieces = 0, in_pieces = 0;
  for (int label = 1; label < count; ++label) {
    const int longer = std::max(stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
    if (longer <= 2 * kFrameBand) ++pieces, in_pieces += stats.at<int>(label, cv::CC_STAT_AREA);
  }
  return pieces < kTexturePieces && 2 * in_pieces < cv::countNonZero(far) + 1;
}

// The largest letter a box may hold: any for a text box, glyph-sized for an oversize one.
int largest_letter(const cv::Mat& page, const PixelRect& box) {
  return oversize(page, box) ? std::min(page.cols, page.rows) / kGlyphDivisor : std::numeric_limits<int>::max();
}

// Each box's letters against their ground: the band around the group when it is plain, else
// the ring inside the box's margin (a caption box or a tight bubble, judged within its frame:
// white letters on a black box take black), else texture.
void erase_letters(cv::Mat& page, std::span<const PixelRect> boxes, std::span<const PixelRect> other_text,
                   std::span<const PixelRect> text_boxes, const std::optional<SpeechBubble>& bubble, Cleanup& cleanup) {
  PixelRect group;
  for (const auto& box : boxes) group = united(group, box);
  const int margin = text_margin(group);
  const Background around = surrounding_background(page, padded(group, margin, margin), std::max(4, margin));
  for (const auto& box : boxes) {
    const PixelRect area = with_margin(page, box);
    if (area.empty()) continue;
    const int max_size = largest_letter(page, box);
    Background ground = around;
    PixelRect within = bounds_of(page);
    if (!ground.flat() && bubble && contains_point(bubble->bounds, box.centre_x(), box.centre_y())) {
      // A box framed close around the text, with tone beyond its frame: its own ground, and
      // nothing changes past its frame.
      ground = {bubble->colour, 1.0};
      within = bubble->bounds;
    } else if (!ground.flat()) {
      const Background inner = inner_background(page, area, std::max(2, text_margin(box) / 2));
      if (inner.flat() && within_frame(page, area, inner)) ground = inner;
    }
    if (ground.flat()) {
      cleanup.areas.push_back(fill_letters(page, box, ground, other_text, max_size, within));
      continue;
    }
    cover_letters(page, box, area, text_boxes, max_size);
    cleanup.areas.push_back(area);
  }
}

void paint_bubble(cv::Mat& page, const SpeechBubble& bubble) {
  cv::Mat1b inside;
  cv::erode(bubble.inside, inside, disc(2), {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  page(cv_rect(bubble.bounds)).setTo(opaque(bubble.colour), inside);
}

}  // namespace

Cleanup clean_text(cv::Mat& page, CleanupMode mode, std::span<const PixelRect> boxes,
                   std::span<const PixelRect> other_text, const std::optional<SpeechBubble>& bubble) {
  Cleanup cleanup;
  std::vector<PixelRect> text_boxes(boxes.begin(), boxes.end());
  text_boxes.insert(text_boxes.end(), other_text.begin(), other_text.end());
  // One oversize box is no text area: painting it or its bubble would wipe the artwork.
  if (std::ranges::any_of(boxes, [&](const PixelRect& box) { return oversize(page, box); })) {
    mode = CleanupMode::TextInpaint;
  }
  switch (mode) {
    case CleanupMode::WhiteFill: {
      // One white rectangle over the whole group: its translation is set across all its lines,
      // and stands clear of the texture around by twice the usual margin.
      PixelRect area;
      for (const auto& box : boxes) {
        const int margin = 2 * text_margin(box);
        area = united(area, intersected(padded(box, margin, margin), bounds_of(page)));
      }
      if (area.empty()) break;
      page(cv_rect(area)).setTo(cv::Scalar(255, 255, 255, 255));
      cleanup.areas.push_back(area);
      break;
    }
    case CleanupMode::BubbleClean:
      if (bubble) {
        paint_bubble(page, *bubble);
        cleanup.areas.push_back(bubble->bounds);
        cleanup.used_bubble = true;
      }
      // Letters that touch the outline stay outside the bubble's inside: erase them too.
      erase_letters(page, boxes, other_text, text_boxes, bubble, cleanup);
      break;
    case CleanupMode::TextInpaint: erase_letters(page, boxes, other_text, text_boxes, bubble, cleanup); break;
  }
  return cleanup;
}

}  // namespace pw::inkpress
