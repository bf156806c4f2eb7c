#include "pipeline/page_repair.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/private_temp_dir.hpp"
#include "core/time.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/chapter_page.hpp"
#include "pipeline/helper_runner.hpp"
#include "records/ocr_records.hpp"
#include "pipeline/page_ocr.hpp"
#include "pipeline/repair_blocks.hpp"
#include "pipeline/task_progress.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

struct RepairPlace : ChapterPage {
  fs::path ocr_path;
};

std::optional<double> kept(std::optional<double> first, std::optional<double> fallback) {
  return first ? first : fallback;
}

// New blocks: the OCR files rewritten, the page's later outputs cleared, then the page is
// translated and rendered again.
Result<ProcessPageResult> add_blocks(const AppContext& context, RepairPlace place, const OcrPayload& merged,
                                     uint64_t added, std::string_view target_language,
                                     const AiRuntimeOverrides& overrides) {
  TRY(write_ocr_payload(place.ocr_path, merged));
  TRY(write_compact_ocr(place.ocr_path, compact_ocr_path(place.chapter_dir, place.index)));
  TRY(clear_page_outputs(place.chapter_dir, place.index));

  MangaPage& page = place.chapter.pages[place.index];
  page.status = PageStatus::OcrDone;
  page.ocr_path = path_text(place.ocr_path);
  page.translated_path.reset();
  page.translation_path.reset();
  page.quality_path.reset();
  page.bbox_debug_path.reset();
  page.review_count.reset();
  page.warning_count.reset();
  page.token_usage.reset();
  page.error.reset();
  place.chapter.current_page = place.index;
  place.chapter.status = "processing";
  place.chapter.updated_at = format_rfc3339(context.clock());
  TRY(save_chapter(place.chapter_dir, place.chapter));

  return translate_render_existing_ocr(
      context, std::move(place.chapter), place.chapter_dir, place.index, place.ocr_path, target_language, overrides,
      fmt::format("Repair added {} OCR blocks and rendered page {}", added, place.number));
}

Result<ProcessPageResult> nothing_new(const AppContext& context, RepairPlace place) {
  place.chapter.current_page = place.index;
  place.chapter.updated_at = format_rfc3339(context.clock());
  TRY(save_chapter(place.chapter_dir, place.chapter));
  fs::path image = TRY(source_image_of(place.chapter_dir, place.page));
  if (place.page.translated_path && path_exists(*place.page.translated_path)) image = *place.page.translated_path;
  emit_task_progress(context, place.chapter, place.index, "done", "Done",
                     fmt::format("Repair found no new OCR blocks on page {}.", place.number), false);
  std::string data_url = TRY(image_data_url(image));
  return ProcessPageResult{.chapter = std::move(place.chapter),
                           .image_data_url = std::move(data_url),
                           .page_index = place.index,
                           .message = fmt::format("Repair found no new OCR blocks on page {}", place.number)};
}

}  // namespace

std::string repair_tile_file_name(std::string_view chapter_id, uint64_t page_index) {
  return fmt::format("manga_repair_{}_page_{:03}_{}.json", chapter_id, page_index + 1, ::getpid());
}

Result<ProcessPageResult> repair_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                      std::string_view target_language, std::optional<double> temperature,
                                      std::optional<std::string> thinking_level) {
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  RepairPlace place{TRY(open_chapter_page(context, chapter_id, page_index))};
  const fs::path source_image = TRY(source_image_of(place.chapter_dir, place.page));

  emit_task_progress(context, place.chapter, place.index, "ocr", "Repair OCR", "Running tile OCR repair for this page.",
                     true);
  TRY(create_dirs(place.chapter_dir / kOcrDir));
  TRY(create_dirs(place.chapter_dir / kCompactOcrDir));
  const fs::path tile_path = TRY(private_temp_dir(context.environment)) / repair_tile_file_name(chapter_id, page_index);

  place.ocr_path = page_file(place.chapter_dir / kOcrDir, place.index, ".json");
  if (!path_exists(place.ocr_path)) {
    if (auto ocr = run_ocr(context, source_image, place.ocr_path); !ocr) {
      return fail_page_step(context, std::move(place.chapter), place.chapter_dir, place.index, source_image,
                            fmt::format("Repair OCR failed on page {}.", place.number), std::move(ocr).error());
    }
  }
  if (auto tiles = run_ocr_with_mode(context, source_image, tile_path, kTileOcrMode); !tiles) {
    discard_temp_file(tile_path);
    return fail_page_step(context, std::move(place.chapter), place.chapter_dir, place.index, source_image,
                          fmt::format("Tile OCR repair failed on page {}.", place.number), std::move(tiles).error());
  }

  // A read that fails leaves the tile file for a look at what the recognizer wrote.
  const OcrPayload existing = TRY(read_ocr_payload(place.ocr_path));
  const OcrPayload tiles = TRY(read_ocr_payload(tile_path));
  discard_temp_file(tile_path);

  RepairMerge merge = merge_repair_blocks(existing.blocks, tiles.blocks);
  const OcrPayload merged{.width = kept(existing.width, tiles.width),
                          .height = kept(existing.height, tiles.height),
                          .blocks = std::move(merge.blocks)};
  if (merge.added > 0) {
    const AiRuntimeOverrides overrides{.temperature = temperature, .thinking_level = std::move(thinking_level)};
    return add_blocks(context, std::move(place), merged, merge.added, target_language, overrides);
  }
  const bool size_restored = (!existing.width && tiles.width) || (!existing.height && tiles.height);
  if (size_restored) {
    TRY(write_ocr_payload(place.ocr_path, merged));
    TRY(write_compact_ocr(place.ocr_path, compact_ocr_path(place.chapter_dir, place.index)));
    const fs::path translation = translation_full_path(place.chapter_dir, place.index);
    if (path_exists(translation)) {
      return render_existing_translation(context, std::move(place.chapter), place.chapter_dir, place.index,
                                         place.ocr_path, translation,
                                         fmt::format("Repair restored OCR dimensions and rendered page {}", place.number));
    }
  }
  return nothing_new(context, std::move(place));
}

}  // namespace pw
