// A page's OCR result as the rest of the program uses it: removing the images drawn from an
// older result, and the boxes for the front end's overlay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "records/ocr_records.hpp"

namespace pw {

struct OcrOverlayBlock {
  std::string id;
  std::string text;  // untrimmed
  BBox bbox;
};

struct OcrOverlayResult {
  double width = 0;
  double height = 0;
  std::vector<OcrOverlayBlock> blocks;
};

template <>
struct json::Record<OcrOverlayBlock> {
  static constexpr std::string_view name = "OcrOverlayBlock";
  static constexpr auto fields =
      std::tuple{json::field("id", &OcrOverlayBlock::id), json::field("text", &OcrOverlayBlock::text),
                 json::field("bbox", &OcrOverlayBlock::bbox)};
};

template <>
struct json::Record<OcrOverlayResult> {
  static constexpr std::string_view name = "OcrOverlayResult";
  static constexpr auto fields =
      std::tuple{json::field("width", &OcrOverlayResult::width), json::field("height", &OcrOverlayResult::height),
                 json::field("blocks", &OcrOverlayResult::blocks)};
};

// Removes, in this order and where they exist, the page's box overlay and rendered image: what
// an older OCR result was drawn into. The first failed removal ends it.
Status remove_rendered_outputs(const std::filesystem::path& chapter_dir, uint64_t page_index);

// The command: the page's OCR boxes with non-blank text, in file order. Errors: the chapter
// id's refusal, the OCR file's read error, "OCR file has no image width. Run Repair Page
// first." and the same for the height.
Result<OcrOverlayResult> get_page_ocr_blocks(const AppContext& context, std::string_view chapter_id,
                                             uint64_t page_index);

}  // namespace pw
