/*
 * Repairs one page by recognising it again in tiles and merging what the tiles add. `repair_page`
 * claims the chapter, opens the run, makes sure there is a whole-page OCR to compare with, and
 * merges the two block lists. The merge then picks the ending: `add_blocks` for new blocks, a
 * render from the existing translation when only the size was filled in, or `nothing_new`. The run
 * is moved into the chosen ending, so it must not be used afterwards.
 */
#include "pipeline/page_repair.hpp"

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/private_temp_dir.hpp"
#include "library/chapter_paths.hpp"
#include "pipeline/page_ocr.hpp"
#include "pipeline/repair_blocks.hpp"
#include "pipeline/translation_step.hpp"
#include "records/lexiscan_command_line.hpp"
#include "records/ocr_records.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

// Tests presence, not value: a stored 0 is kept, and the fallback serves only when `first` is
// empty.
std::optional<double> kept(std::optional<double> first, std::optional<double> fallback) {
  return first ? first : fallback;
}

// New blocks: the page is translated from the merged blocks (staged in the tile file) first, so
// a failed translation leaves the page, its OCR and its outputs as they were and says why. Only
// then are the OCR files rewritten, the outputs of the old blocks removed, and the page rendered.
Result<ProcessPageResult> add_blocks(PageRun run, const fs::path& staged, const OcrPayload& merged, uint64_t added,
                                     std::string_view target_language, const AiRuntimeOverrides& overrides) {
  TRY(write_ocr_payload(staged, merged));
  run.emit("translate", "Translating", "Gemini is translating. This step can take a while.", true);
  // The result is held rather than passed through TRY, because the staged file has to be discarded
  // and the error event sent before a failure returns.
  auto usage = translate_page(run, staged, target_language, overrides);
  discard_temp_file(staged);
  if (!usage) {
    run.emit("error", "Error", fmt::format("Translation failed on page {}.", run.number), false);
    // This is the free `fail`, not `PageRun::fail`: the call is rejected, and the page is not
    // recorded as failed.
    return fail(std::move(usage).error());
  }

  const fs::path ocr_path = page_file(run.chapter_dir / kOcrDir, run.index, ".json");
  // The JSON must be in place before the next line, which makes the compact text from that path.
  TRY(write_ocr_payload(ocr_path, merged));
  TRY(write_compact_ocr(ocr_path, compact_ocr_path(run.chapter_dir, run.index)));
  TRY(remove_rendered_outputs(run.chapter_dir, run.index));
  // The record must stop naming outputs that were just removed. The reference points into `run`,
  // so it is dead once `run` is moved below.
  MangaPage& page = run.entry();
  page.translated_path.reset();
  page.bbox_debug_path.reset();
  run.chapter.status = "processing";
  const std::string message = fmt::format("Repair added {} OCR blocks and rendered page {}", added, run.number);
  return render_translated_page(std::move(run), ocr_path, std::move(*usage), target_language, message);
}

// Saves even though no block was added, which makes this the chapter's current page and renews its
// time stamp.
Result<ProcessPageResult> nothing_new(PageRun run) {
  TRY(run.save_progress());
  const fs::path rendered = translated_image_path(run.chapter_dir, run.index);
  // The rendered image is shown only if the record names one and the file exists; otherwise the
  // reply carries the source image.
  const fs::path image = run.page.translated_path && path_exists(rendered) ? rendered : run.source_image;
  run.emit("done", "Done", fmt::format("Repair found no new OCR blocks on page {}.", run.number), false);
  const std::string message = fmt::format("Repair found no new OCR blocks on page {}", run.number);
  return std::move(run).reply(image, message);
}

}  // namespace

// The number in the name counts from one and is padded to three digits: index 6 gives
// "manga_repair_page_007".
std::string repair_tile_file_name(uint64_t page_index) {
  return unique_temp_file_name(fmt::format("manga_repair_page_{:03}", page_index + 1), ".json");
}

Result<ProcessPageResult> repair_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                      std::string_view target_language, std::optional<double> temperature,
                                      std::optional<std::string> thinking_level) {
  // Held in a named variable so that the claim lasts until the function returns, through
  // translation and render.
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  PageRun run = TRY(PageRun::open(context, chapter_id, page_index));
  run.emit("ocr", "Repair OCR", "Running tile OCR repair for this page.", true);
  TRY(create_dirs(run.chapter_dir / kOcrDir));
  TRY(create_dirs(run.chapter_dir / kCompactOcrDir));
  const fs::path tile_path = TRY(private_temp_dir(context.environment)) / repair_tile_file_name(page_index);

  const fs::path ocr_path = page_file(run.chapter_dir / kOcrDir, run.index, ".json");
  // Without an earlier OCR there is nothing to compare the tiles with, so the whole page is
  // recognised first. A failure of either recognition goes through `PageRun::fail`, which records
  // it on the page and still gives a normal reply.
  if (!path_exists(ocr_path)) {
    if (auto ocr = recognise_page(run, ocr_path); !ocr) {
      return std::move(run).fail(fmt::format("Repair OCR failed on page {}.", run.number), std::move(ocr).error());
    }
  }
  if (auto tiles = recognise_page(run, tile_path, kTiledOcrMode); !tiles) {
    discard_temp_file(tile_path);
    return std::move(run).fail(fmt::format("Tile OCR repair failed on page {}.", run.number), std::move(tiles).error());
  }

  // A read that fails leaves the tile file for a look at what the recognizer wrote.
  const OcrPayload existing = TRY(read_ocr_payload(ocr_path));
  const OcrPayload tiles = TRY(read_ocr_payload(tile_path));

  RepairMerge merge = merge_repair_blocks(existing.blocks, tiles.blocks);
  // The existing size wins, and the tiles only fill in a missing side. With no stored width and a
  // tile width of 1200, the merged width is 1200.
  const OcrPayload merged{.width = kept(existing.width, tiles.width),
                          .height = kept(existing.height, tiles.height),
                          .blocks = std::move(merge.blocks)};
  if (merge.added > 0) {  // the tile file is reused to stage the merged blocks
    const AiRuntimeOverrides overrides{.temperature = temperature, .thinking_level = std::move(thinking_level)};
    return add_blocks(std::move(run), tile_path, merged, merge.added, target_language, overrides);
  }
  discard_temp_file(tile_path);
  // True when the merge filled in a width or height that the page's OCR lacked.
  const bool size_restored = (!existing.width && tiles.width) || (!existing.height && tiles.height);
  if (size_restored) {
    // No block was added, so this rewrite changes just the size. Block ids stay the same, which is
    // why the existing translation can be rendered without translating again.
    TRY(write_ocr_payload(ocr_path, merged));
    TRY(write_compact_ocr(ocr_path, compact_ocr_path(run.chapter_dir, run.index)));
    const fs::path translation = translation_full_path(run.chapter_dir, run.index);
    if (path_exists(translation)) {
      const std::string message = fmt::format("Repair restored OCR dimensions and rendered page {}", run.number);
      return render_existing_translation(std::move(run), ocr_path, translation, message);
    }
  }
  return nothing_new(std::move(run));
}

}  // namespace pw
