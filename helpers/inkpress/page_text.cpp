/*
 * Turns OCR blocks and their translations into the text groups of a page. page_text scales the
 * boxes, decides block by block what is drawn, then has member_lists gather the drawn blocks and
 * group_of join their texts and boxes. These steps name a block by its index, which is the same in
 * the scaled OCR list and in PageText::blocks, so neither list may be filtered or reordered in
 * between. index_text and other_boxes serve later lookups of the text around a group.
 */
#include "inkpress/page_text.hpp"

#include <algorithm>
#include <map>

#include "core/text.hpp"

namespace pw::inkpress {
namespace {

// The last non-blank translation of each id.
std::map<std::string, std::string> translations_by_id(const TranslationPayload& payload) {
  std::map<std::string, std::string> map;
  for (const auto& block : payload.translations) {
    // A blank entry is skipped, not stored, so it cannot wipe out an earlier usable translation of
    // the same id.
    if (!is_blank(block.translated_text)) map[block.id] = std::string(trim(block.translated_text));
  }
  return map;
}

std::vector<OcrBlock> scaled_blocks(const OcrPayload& ocr, int image_width, int image_height) {
  std::vector<OcrBlock> blocks = ocr.blocks;
  // Without a usable page size there is no ratio to scale by, so the boxes are taken as image
  // pixels already. The test also keeps zero out of the divisions below.
  if (!ocr.width || !ocr.height || *ocr.width <= 0 || *ocr.height <= 0) return blocks;
  const double sx = image_width / *ocr.width;
  const double sy = image_height / *ocr.height;
  if (sx == 1 && sy == 1) return blocks;
  for (auto& block : blocks) block.bbox = {block.bbox.x * sx, block.bbox.y * sy, block.bbox.w * sx, block.bbox.h * sy};
  return blocks;
}

// Splits a group where one of its members is not drawn: that block keeps its original text,
// so the translations around it are not typeset over it.
std::vector<std::vector<std::size_t>> drawn_runs(const std::vector<std::size_t>& group,
                                                 const std::vector<PageBlock>& blocks) {
  // Starts with one open run. An undrawn block closes it only if it holds something, so drawn,
  // undrawn, undrawn, drawn gives {0} and {3} with no empty run between them.
  std::vector<std::vector<std::size_t>> runs(1);
  for (std::size_t index : group) {
    if (blocks[index].drawn()) runs.back().push_back(index);
    else if (!runs.back().empty()) runs.emplace_back();
  }
  // A group that ends in undrawn blocks, or has no drawn ones, leaves an empty run open. It must
  // go, because member_lists reads the front of each list.
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

// The shorter side: a line's height when it runs across, a column's width when it runs down. A 40
// by 300 column counts as 40.
double thickness(const BBox& b) { return std::min(b.w, b.h); }

double vertical_gap(const BBox& a, const BBox& b) {
  // Boxes that overlap in height give a negative difference, which becomes 0, so columns side by
  // side are not split however far apart they are. With a from 0 to 10 and b from 40 to 50 the gap
  // is 40 - 10 = 30.
  return std::max(0.0, std::max(a.y, b.y) - std::min(a.y + a.h, b.y + b.h));
}

// Splits a group where two members lie further apart, one above the other, than lines of one
// bubble do. The grouping rule measures that gap in box heights, which for a vertical column
// is its length, not its line's thickness: it would join the columns of two bubbles in panels
// one under the other, or a column and a caption below it.
std::vector<std::vector<std::size_t>> bubble_runs(const std::vector<std::size_t>& group,
                                                  const std::vector<OcrBlock>& blocks, GroupingStrength strength) {
  std::vector<std::vector<std::size_t>> runs(1);
  for (std::size_t index : group) {
    if (!runs.back().empty()) {
      const BBox& previous = blocks[runs.back().back()].bbox;
      const BBox& next = blocks[index].bbox;
      // Thicknesses 20 and 30 allow a gap of 0.9 * 50 = 45, while two of 10 would allow 18 and get
      // the floor of 24, both before the strength's scale. Only the last member of the open run is
      // compared, not the whole run.
      const double limit = std::max(0.9 * (thickness(previous) + thickness(next)), 24.0) * distance_scale(strength);
      if (vertical_gap(previous, next) > limit) runs.emplace_back();
    }
    runs.back().push_back(index);
  }
  return runs;
}

std::vector<std::vector<std::size_t>> member_lists(const std::vector<OcrBlock>& ocr_blocks, const PageText& page,
                                                   const RenderOptions& options) {
  std::vector<std::vector<std::size_t>> lists;
  std::vector<bool> grouped(page.blocks.size(), false);
  if (options.group_blocks) {
    for (const auto& found : group_boxes(ocr_blocks, options.grouping)) {
      // Distance is judged before undrawn blocks are taken out, so an undrawn line still bridges
      // the gap between its neighbours here. drawn_runs then splits the group at that line.
      for (const auto& group : bubble_runs(found, ocr_blocks, options.grouping)) {
        for (auto& run : drawn_runs(group, page.blocks)) {
          for (std::size_t index : run) grouped[index] = true;
          lists.push_back(std::move(run));
        }
      }
    }
  }
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    // Drawn blocks not placed in a run stand alone, which is how each drawn block ends up when
    // grouping is off.
    if (page.blocks[i].drawn() && !grouped[i]) lists.push_back({i});
  }
  // Single blocks were appended after the groups, so sorting by first member restores page order.
  // No list is empty here, which front() relies on.
  std::ranges::sort(lists, {}, [](const auto& list) { return list.front(); });
  return lists;
}

// Covers kana, ideographs, their punctuation and full-width forms. Hangul syllables are outside
// these ranges, so Korean parts are joined with a space.
bool is_cjk(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

}  // namespace

std::string join_translations(const std::vector<std::string>& parts) {
  std::string joined;
  char32_t last = 0;
  for (const auto& part : parts) {
    const std::u32string chars = utf8_to_utf32(part);
    if (chars.empty()) continue;
    // Both sides of the seam must be CJK to drop the space: "Hello" and "world" give "Hello
    // world", and a Latin word next to a kanji keeps its space too.
    if (!joined.empty() && !(is_cjk(last) && is_cjk(chars.front()))) joined += ' ';
    joined += part;
    last = chars.back();
  }
  return joined;
}

PageText page_text(const OcrPayload& ocr, const TranslationPayload& translation, const RenderOptions& options,
                   int image_width, int image_height) {
  PageText page{image_width, image_height, {}, {}};
  const std::vector<OcrBlock> blocks = scaled_blocks(ocr, image_width, image_height);
  const auto translations = translations_by_id(translation);
  for (const auto& block : blocks) {
    PageBlock& out = page.blocks.emplace_back();
    out.id = block.id;
    out.box = pixel_rect(block.bbox, image_width, image_height);
    out.has_text = !is_blank(block.text);
    const auto found = translations.find(block.id);
    // A translation is set only when the box is set too. group_of dereferences both optionals for
    // each member, so this condition must not be loosened.
    if (out.has_text && out.box && found != translations.end()) out.translation = found->second;
  }
  for (auto& members : member_lists(blocks, page, options)) page.groups.push_back(group_of(page, std::move(members)));
  return page;
}

TextGroup group_of(const PageText& page, std::vector<std::size_t> members) {
  TextGroup group;
  std::vector<std::string> parts;
  for (std::size_t index : members) {
    group.box = united(group.box, *page.blocks[index].box);
    parts.push_back(*page.blocks[index].translation);
  }
  group.text = join_translations(parts);
  // Moved last, since the loop above still reads the list.
  group.members = std::move(members);
  return group;
}

BoxIndex index_text(const PageText& page) {
  std::vector<BoxIndex::Entry> entries;
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    // Undrawn blocks count as well, since their original text stays on the page. The stored index
    // lets other_boxes leave out a group's own members.
    if (page.blocks[i].has_text && page.blocks[i].box) entries.push_back({i, *page.blocks[i].box});
  }
  return BoxIndex(page.width, page.height, std::move(entries));
}

std::vector<PixelRect> other_boxes(const BoxIndex& index, const TextGroup& group) {
  // The reach grows with the longer side: a 200 by 80 box looks 300 pixels out on each side.
  const int reach = std::max(group.box.w, group.box.h) + 100;
  std::vector<std::size_t> members = group.members;
  // The sort works on a copy, so the group keeps the order its text was joined in.
  std::ranges::sort(members);
  std::vector<PixelRect> boxes;
  for (const auto& entry : index.meeting(padded(group.box, reach, reach), members)) boxes.push_back(entry.box);
  return boxes;
}

}  // namespace pw::inkpress
