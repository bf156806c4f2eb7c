#include "inkpress/ground_groups.hpp"

#include <algorithm>
#include <optional>

#include "inkpress/speech_bubble.hpp"
#include "inkpress/text_mask.hpp"

namespace pw::inkpress {
namespace {

bool holds_middle(const std::optional<SpeechBubble>& bubble, const PixelRect& box) {
  if (!bubble) return true;
  const int x = int(box.centre_x()) - bubble->bounds.x, y = int(box.centre_y()) - bubble->bounds.y;
  return x >= 0 && y >= 0 && x < bubble->inside.cols && y < bubble->inside.rows && bubble->inside(y, x);
}

// The ground just around a box's letters.
Background ground_of(const cv::Mat& page, const PixelRect& box) {
  return surrounding_background(page, box, text_margin(box));
}

// Two grounds that look alike (both plain in one colour, or both busy) are taken as one
// without looking further.
bool alike(const Background& a, const Background& b) {
  if (a.flat() != b.flat()) return false;
  if (!a.flat()) return true;
  return cv::norm(cv::Vec3i(a.colour) - cv::Vec3i(b.colour), cv::NORM_INF) <= kBackgroundTolerance;
}

// Whether two blocks in a row lie on different grounds: their bubbles or framed boxes, where
// they have any, hold the middle of the other block too.
bool different_grounds(const cv::Mat& page, const PixelRect& a, const PixelRect& b, std::span<const PixelRect> others,
                       std::span<const PixelRect> members) {
  if (alike(ground_of(page, a), ground_of(page, b))) return false;
  return !holds_middle(find_speech_bubble(page, a, others, members), b) ||
         !holds_middle(find_speech_bubble(page, b, others, members), a);
}

std::vector<std::vector<std::size_t>> runs_on_one_ground(const PageText& text, const TextGroup& group,
                                                         const cv::Mat& page, std::span<const PixelRect> others) {
  std::vector<PixelRect> members;
  for (std::size_t index : group.members) members.push_back(*text.blocks[index].box);
  std::vector<std::vector<std::size_t>> runs(1);
  for (std::size_t index : group.members) {
    if (!runs.back().empty() &&
        different_grounds(page, *text.blocks[runs.back().back()].box, *text.blocks[index].box, others, members)) {
      runs.emplace_back();
    }
    runs.back().push_back(index);
  }
  return runs;
}

}  // namespace

void split_by_ground(PageText& text, const cv::Mat& page) {
  const BoxIndex index = index_text(text);
  std::vector<TextGroup> groups;
  for (TextGroup& group : text.groups) {
    if (group.members.size() < 2) {
      groups.push_back(std::move(group));
      continue;
    }
    for (auto& run : runs_on_one_ground(text, group, page, other_boxes(index, group))) {
      groups.push_back(group_of(text, std::move(run)));
    }
  }
  std::ranges::stable_sort(groups, {}, [](const TextGroup& group) { return group.members.front(); });
  text.groups = std::move(groups);
}

}  // namespace pw::inkpress
