#include "inkpress/text_cleanup.hpp"

#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

constexpr int kFaintTolerance = 12;  // JPEG ringing and soft edges near letters
// Surroundings that differ less than this on average (channels summed) hold the same texture.
constexpr double kTextureMismatch = 30;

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
  const auto mark = [&](const PixelRect& rect, std::vector<std::uint8_t>& seen) {
    const PixelRect local = intersected({rect.x - area.x, rect.y - area.y, rect.w, rect.h}, {0, 0, area.w, area.h});
    for (int y = local.y; y < local.bottom(); ++y) {
      for (int x = local.x; x < local.right(); ++x) seen[std::size_t(labels(y, x))] = 1;
    }
  };
  mark(core, in_core);
  for (const PixelRect& other : other_text) mark(other, in_other);
  for (int y = 0; y < letters.rows; ++y) {
    for (int x = 0; x < letters.cols; ++x) {
      const auto label = std::size_t(labels(y, x));
      if (label != 0 && in_other[label] && !in_core[label]) letters(y, x) = 0;
    }
  }
}

// Plain ground: the letters grown over their anti-aliased edges and over faint pixels close to
// them (JPEG ringing) take the ground's colour. Gives the area that may have changed.
PixelRect fill_letters(cv::Mat& page, const PixelRect& box, const Background& background,
                       std::span<const PixelRect> other_text) {
  const PixelRect area = mark_reach(page, box);
  cv::Mat1b letters = letter_mask(page, area, background, 1);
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

struct Texture {
  PixelRect patch;
  double mismatch = 0;  // mean difference of its surroundings to the area's, all channels summed
};

// The patch of the area's size beside it (above, below, left or right, a little further out in
// steps of a pixel) that lies on the page clear of text and whose surroundings match the area's
// best: on screentone and hatching that is a shift by whole periods, so copied texture lines up
// with the texture around.
std::optional<Texture> texture_beside(const cv::Mat& page, const PixelRect& area,
                                      std::span<const PixelRect> text_boxes) {
  constexpr int kGap = 2;
  constexpr int kSearch = 24;  // wider than the period of any screentone
  constexpr int kRing = 6;
  const PixelRect around = padded(area, kRing, kRing);
  const auto clear = [&](const PixelRect& side) {
    return contains(bounds_of(page), padded(side, kRing, kRing)) &&
           std::ranges::none_of(text_boxes, [&](const PixelRect& box) {
             const int margin = text_margin(box);
             return !intersected(padded(box, margin, margin), side).empty();
           });
  };
  if (!contains(bounds_of(page), around)) return std::nullopt;
  cv::Mat1b ring(around.h, around.w, std::uint8_t(255));
  ring(cv::Rect(kRing, kRing, area.w, area.h)).setTo(0);
  std::optional<Texture> best;
  for (int step = 0; step < kSearch; ++step) {
    const int dy = area.h + kGap + step;
    const int dx = area.w + kGap + step;
    for (const PixelRect side : {PixelRect{area.x, area.y - dy, area.w, area.h}, PixelRect{area.x, area.y + dy, area.w, area.h},
                                 PixelRect{area.x - dx, area.y, area.w, area.h}, PixelRect{area.x + dx, area.y, area.w, area.h}}) {
      if (!clear(side)) continue;
      cv::Mat difference;
      cv::absdiff(page(cv_rect(padded(side, kRing, kRing))), page(cv_rect(around)), difference);
      const cv::Scalar mean = cv::mean(difference, ring);
      const double mismatch = mean[0] + mean[1] + mean[2];
      if (!best || mismatch < best->mismatch) best = Texture{side, mismatch};
    }
  }
  return best;
}

// Screentone, hatching, artwork. Where the texture beside the area matches it (tone and
// hatching shifted by whole periods), every pixel that differs from that texture is a letter or
// its outline's halo, even where letters touch the hatching, and takes the texture's pixel.
// Elsewhere the letters found against the ground, grown over the halo, are inpainted.
void cover_letters(cv::Mat& page, const PixelRect& box, const PixelRect& area, const Background& background,
                   std::span<const PixelRect> text_boxes) {
  cv::Mat1b mask;
  const auto texture = texture_beside(page, area, text_boxes);
  if (texture && texture->mismatch <= kTextureMismatch) {
    cv::Mat1b differs;
    cv::compare(colour_distance(page, area, texture->patch), kFaintTolerance, differs, cv::CMP_GT);
    cv::dilate(differs, mask, disc(1));
    page(cv_rect(texture->patch)).copyTo(page(cv_rect(area)), mask);
    return;
  }
  const int line = line_thickness(box);
  const cv::Mat1b letters = letter_mask(page, area, background, std::max(4, int(0.3 * line)));
  cv::dilate(letters, mask, disc(std::clamp(int(std::lround(0.15 * line)), 2, 6)));
  inpaint_area(page, area, mask);
}

void erase_letters(cv::Mat& page, std::span<const PixelRect> boxes, std::span<const PixelRect> other_text,
                   std::span<const PixelRect> text_boxes, Cleanup& cleanup) {
  PixelRect group;
  for (const auto& box : boxes) group = united(group, box);
  const int margin = text_margin(group);
  const Background background = surrounding_background(page, padded(group, margin, margin), std::max(4, margin));
  for (const auto& box : boxes) {
    const PixelRect area = with_margin(page, box);
    if (area.empty()) continue;
    if (background.flat()) {
      cleanup.areas.push_back(fill_letters(page, box, background, other_text));
      continue;
    }
    cover_letters(page, box, area, background, text_boxes);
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
  switch (mode) {
    case CleanupMode::WhiteFill:
      for (const auto& box : boxes) {
        const PixelRect area = with_margin(page, box);
        page(cv_rect(area)).setTo(cv::Scalar(255, 255, 255, 255));
        cleanup.areas.push_back(area);
      }
      break;
    case CleanupMode::BubbleClean:
      if (bubble) {
        paint_bubble(page, *bubble);
        cleanup.areas.push_back(bubble->bounds);
        cleanup.used_bubble = true;
      }
      // Letters that touch the outline stay outside the bubble's inside: erase them too.
      erase_letters(page, boxes, other_text, text_boxes, cleanup);
      break;
    case CleanupMode::TextInpaint:
      erase_letters(page, boxes, other_text, text_boxes, cleanup);
      break;
  }
  return cleanup;
}

}  // namespace pw::inkpress
