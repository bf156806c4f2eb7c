/*
 * Deletes the images drawn for a page and turns its stored OCR file into overlay boxes; the
 * chapter record is neither read nor changed.
 */
#include "pipeline/page_ocr.hpp"

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "records/ocr_records.hpp"

namespace pw {

Status remove_rendered_outputs(const std::filesystem::path& chapter_dir, uint64_t page_index) {
  for (const auto& path : {bbox_debug_path(chapter_dir, page_index), translated_image_path(chapter_dir, page_index)}) {
    // A file already gone counts as removed, so the call can be repeated.
    if (!path_exists(path)) continue;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return fail(error_text(ec));
  }
  return ok();
}

Result<OcrOverlayResult> get_page_ocr_blocks(const AppContext& context, std::string_view chapter_id,
                                             uint64_t page_index) {
  const std::filesystem::path folder = TRY(chapter_dir(TRY(data_root(context.dirs)), chapter_id));
  // The index is not checked against the page list; a page without an OCR file ends in this read
  // error.
  OcrPayload payload = TRY(read_ocr_payload(ocr_in_path(folder, page_index)));
  if (!payload.width) return fail("OCR file has no image width. Run Repair Page first.");
  if (!payload.height) return fail("OCR file has no image height. Run Repair Page first.");
  OcrOverlayResult overlay{.width = *payload.width, .height = *payload.height};
  for (OcrBlock& block : payload.blocks) {
    if (is_blank(block.text)) continue;
    overlay.blocks.push_back({std::move(block.id), std::move(block.text), block.bbox});
  }
  return overlay;
}

}  // namespace pw
