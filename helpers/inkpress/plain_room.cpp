#include "inkpress/plain_room.hpp"

#include <opencv2/imgproc.hpp>

#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

// A row or column taken into the room may hold this share of other colours (a stray pixel, a
// soft edge of the cleaned letters).
constexpr double kMaxOffShare = 0.03;

// Counts of ground-coloured pixels in any rectangle of the area.
struct GroundCounts {
  cv::Mat1i sums;
  int in(int left, int top, int right, int bottom) const {
    return sums(bottom, right) - sums(top, right) - sums(bottom, left) + sums(top, left);
  }
};

bool plain(const GroundCounts& counts, int left, int top, int right, int bottom) {
  const int all = (right - left) * (bottom - top);
  return all > 0 && counts.in(left, top, right, bottom) >= (1 - kMaxOffShare) * all;
}

}  // namespace

PixelRect plain_room(const cv::Mat& cleaned, const PixelRect& box, const PixelRect& area, int margin) {
  const PixelRect room = intersected(area, bounds_of(cleaned));
  const PixelRect start = intersected(box, room);
  if (start.empty()) return area;
  const Background inside = surrounding_background(cleaned, padded(start, -1, -1), 1);
  if (!inside.flat()) return area;
  cv::Mat1b ground;
  cv::compare(colour_distance(cleaned, room, inside.colour), kBackgroundTolerance, ground, cv::CMP_LE);
  GroundCounts counts;
  cv::integral(ground / 255, counts.sums, CV_32S);
  // Edges in the area's own coordinates, each moved out while what it takes is plain.
  int left = start.x - room.x, top = start.y - room.y, right = start.right() - room.x, bottom = start.bottom() - room.y;
  for (bool grew = true; grew;) {
    grew = false;
    if (left > 0 && plain(counts, left - 1, top, left, bottom)) --left, grew = true;
    if (right < room.w && plain(counts, right, top, right + 1, bottom)) ++right, grew = true;
    if (top > 0 && plain(counts, left, top - 1, right, top)) --top, grew = true;
    if (bottom < room.h && plain(counts, left, bottom, right, bottom + 1)) ++bottom, grew = true;
  }
  const int box_left = start.x - room.x, box_top = start.y - room.y;
  const int box_right = start.right() - room.x, box_bottom = start.bottom() - room.y;
  if (left > 0) left = std::min(left + margin, box_left);
  if (top > 0) top = std::min(top + margin, box_top);
  if (right < room.w) right = std::max(right - margin, box_right);
  if (bottom < room.h) bottom = std::max(bottom - margin, box_bottom);
  return {room.x + left, room.y + top, right - left, bottom - top};
}

}  // namespace pw::inkpress
