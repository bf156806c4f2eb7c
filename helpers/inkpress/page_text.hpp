// Which blocks of a page are drawn, and how they are gathered into the groups that are typeset
// together: pure logic over the OCR and translation records.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "inkpress/box_index.hpp"
#include "inkpress/page_rect.hpp"
#include "records/inkpress_command_line.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace pw::inkpress {

// One OCR block as the renderer sees it.
struct PageBlock {
  std::string id;
  std::optional<PixelRect> box;            // none: the box is unusable or off the page
  bool has_text = false;                   // non-blank OCR text
  std::optional<std::string> translation;  // set when the block is drawn
  bool drawn() const { return translation.has_value(); }
};

// Blocks typeset as one text: their translations joined in OCR order, in the union of their boxes.
struct TextGroup {
  std::vector<std::size_t> members;  // indices into PageText::blocks, in OCR order
  std::string text;
  PixelRect box;
};

struct PageText {
  int width = 0;
  int height = 0;
  std::vector<PageBlock> blocks;
  std::vector<TextGroup> groups;  // in the order of their first member
};

// A block is drawn when its OCR text and its translation are not blank and its box lies on the
// page. Boxes are scaled to the image when the OCR file names another page size.
PageText page_text(const OcrPayload& ocr, const TranslationPayload& translation, const RenderOptions& options,
                   int image_width, int image_height);

// The group of the given blocks (drawn ones, in OCR order): their joined translations in the
// union of their boxes.
TextGroup group_of(const PageText& page, std::vector<std::size_t> members);

// The text boxes of the page by block number, and those of other blocks near a group: within
// the reach of its bubble search, its clean-up's texture search and its grown text area.
BoxIndex index_text(const PageText& page);
std::vector<PixelRect> other_boxes(const BoxIndex& index, const TextGroup& group);

// Joins translations of one group: a space between them, none between two CJK characters.
std::string join_translations(const std::vector<std::string>& parts);

}  // namespace pw::inkpress
