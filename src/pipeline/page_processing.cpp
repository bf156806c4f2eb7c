/*
 * Takes one page through recognition, translation and rendering, with entry points for starting at
 * a later stage. A PageRun carries the chapter record and is moved from step to step until `fail`
 * or `reply` consumes it. `process_page` passes on to `translate_render_existing_ocr`, and that to
 * `render_translated_page`; `render_existing_translation` joins at the render stage. The record is
 * saved after recognition, after translation and after rendering, so a later failure keeps the
 * earlier progress.
 */
#include "pipeline/page_processing.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "pipeline/helper_runner.hpp"
#include "pipeline/translation_step.hpp"
#include "records/ocr_records.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

// The page's counts from its quality report, 0 and 0 when it cannot be read.
void take_report_counts(MangaPage& page, const fs::path& report_path) {
  const QualityMetadata meta = read_quality_metadata(report_path).value_or(QualityMetadata{});
  page.review_count = meta.needs_review_count;
  page.warning_count = meta.warning_count;
}

// Leaves the status to the caller. `render_translated_page` calls it before and after the render,
// so the usage is copied the first time and moved the second.
void record_translation(MangaPage& page, const fs::path& full_translation, const fs::path& report,
                        std::optional<AiTokenUsage> token_usage) {
  page.translation_path = path_text(full_translation);
  page.quality_path = path_text(report);
  take_report_counts(page, report);
  page.token_usage = std::move(token_usage);
  page.error.reset();
}

// The rendered image, and the overlay only when the settings the render ran with asked for it.
void record_render(PageRun& run, const AppSettings& settings) {
  MangaPage& page = run.entry();
  page.status = PageStatus::Rendered;
  page.translated_path = path_text(translated_image_path(run.chapter_dir, run.index));
  page.bbox_debug_path = settings.render.debug_bbox_overlay
                             ? std::optional(path_text(bbox_debug_path(run.chapter_dir, run.index)))
                             : std::nullopt;
  page.error.reset();
}

void record_chapter_rendered(PageRun& run) {
  ChapterMeta& chapter = run.chapter;
  // `record_render` has to come first, or this page would not count as rendered: with 11 of 12
  // pages done, the twelfth gives "completed".
  const bool all_rendered =
      std::ranges::all_of(chapter.pages, [](const MangaPage& page) { return page.status == PageStatus::Rendered; });
  chapter.status = all_rendered ? "completed" : "processing";
  sync_page_quality_metadata(run.chapter_dir, run.entry());  // the other pages' are as read
  // Recomputed from the pages, not added to the old total, so a page translated again does not
  // count twice.
  chapter.token_usage = chapter_token_usage(chapter.pages);
}

// The render stage of both render steps: the "render" event and the render program.
Status render_page(const PageRun& run, const fs::path& ocr_path, const fs::path& translation_path) {
  run.emit("render", "Rendering", "Rendering translated text back into the page.", true);
  const AppSettings& settings = *TRY(run.settings_without_key());
  const RenderPaths paths{.source_image = run.source_image,
                          .ocr_json = ocr_path,
                          .translation_json = translation_path,
                          .output_image = translated_image_path(run.chapter_dir, run.index),
                          .overlay_image = bbox_debug_path(run.chapter_dir, run.index)};
  return run_renderer(run.context, settings, paths);
}

Result<ProcessPageResult> render_failed(PageRun run, std::string error) {
  // std::move is only a cast here; the arguments are built before `fail` takes the run, so
  // `run.number` can still be read.
  return std::move(run).fail(fmt::format("Render failed on page {}.", run.number), std::move(error));
}

// Both render steps end alike: the page rendered, the chapter's state, a save, the "done"
// event, and the reply with the rendered image.
Result<ProcessPageResult> finish_rendered_page(PageRun run, std::string message) {
  record_render(run, *TRY(run.settings_without_key()));
  record_chapter_rendered(run);
  // Saved before the "done" event, so the event announces a state already stored.
  TRY(run.save_progress());
  run.emit("done", "Done", message, false);
  const fs::path rendered = translated_image_path(run.chapter_dir, run.index);
  return std::move(run).reply(rendered, std::move(message));
}

}  // namespace

// Touches no record. `process_page` calls it without a mode and so relies on the default in its
// declaration.
Status recognise_page(const PageRun& run, const fs::path& output, std::string_view mode) {
  return run_ocr_with_mode(run.context, *TRY(run.settings_without_key()), run.source_image, output, mode);
}

Result<ProcessPageResult> process_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                       std::string_view target_language, std::optional<double> temperature,
                                       std::optional<std::string> thinking_level) {
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  PageRun run = TRY(PageRun::open(context, chapter_id, page_index));
  run.emit("ocr", "OCR", "Reading text with OCR.", false);
  // Unlike the manual workflow, this recognises again even when the page already has an OCR file.
  const fs::path ocr_path = page_file(run.chapter_dir / kOcrDir, run.index, ".json");
  if (auto ran = recognise_page(run, ocr_path); !ran) {
    return std::move(run).fail(fmt::format("OCR failed on page {}.", run.number), std::move(ran).error());
  }
  if (auto written = write_compact_ocr(ocr_path, compact_ocr_path(run.chapter_dir, run.index)); !written) {
    return std::move(run).fail(fmt::format("Compact OCR failed on page {}.", run.number), std::move(written).error());
  }

  MangaPage& recognised = run.entry();
  recognised.status = PageStatus::OcrDone;
  recognised.ocr_path = path_text(ocr_path);
  recognised.error.reset();
  run.chapter.status = "processing";
  // Stored before translation starts, so a failed translation does not lose the OCR result. A
  // failed save returns its own error directly, without `run.fail`.
  TRY(run.save_progress());

  const AiRuntimeOverrides overrides{.temperature = temperature, .thinking_level = std::move(thinking_level)};
  // Built ahead of the call: the order in which a call's arguments are evaluated is not fixed, so
  // `run.number` might otherwise be read from a run already moved.
  const std::string message = fmt::format("Rendered page {}", run.number);
  return translate_render_existing_ocr(std::move(run), ocr_path, target_language, overrides, message);
}

Result<ProcessPageResult> translate_render_existing_ocr(PageRun run, const fs::path& ocr_path,
                                                        std::string_view target_language,
                                                        const std::optional<AiRuntimeOverrides>& overrides,
                                                        std::string message) {
  run.emit("translate", "Translating", "Gemini is translating. This step can take a while.", true);
  // Two layers: the outer Result tells whether translating worked, the optional inside whether
  // token usage came with it.
  auto usage = translate_page(run, ocr_path, target_language, overrides);
  if (!usage) {
    return std::move(run).fail(fmt::format("Translation failed on page {}.", run.number), std::move(usage).error());
  }
  return render_translated_page(std::move(run), ocr_path, std::move(*usage), target_language, std::move(message));
}

// Expects the full translation and the quality report already written at the paths taken here; in
// a full run `translate_page` comes before it.
Result<ProcessPageResult> render_translated_page(PageRun run, const fs::path& ocr_path,
                                                 std::optional<AiTokenUsage> usage, std::string_view target_language,
                                                 std::string message) {
  const fs::path full_translation = translation_full_write_path(run.chapter_dir, run.index);
  const fs::path report = quality_path(run.chapter_dir, run.index);
  MangaPage& translated = run.entry();
  translated.status = PageStatus::Translated;
  record_translation(translated, full_translation, report, usage);
  // The translation's paths and token usage are stored before rendering, so a failed render does
  // not lose them.
  TRY(run.save_progress());

  if (auto ran = render_page(run, ocr_path, full_translation); !ran) {
    return render_failed(std::move(run), std::move(ran).error());
  }
  MangaPage& done = run.entry();
  done.ocr_path = path_text(ocr_path);
  record_translation(done, full_translation, report, std::move(usage));
  // Set only after the render succeeded, so a failed one keeps the chapter's previous language.
  run.chapter.target_language = std::string(target_language);
  return finish_rendered_page(std::move(run), std::move(message));
}

// Changes the page's entry only after the render succeeded, and leaves its token usage and the
// chapter's target language alone, as nothing was translated.
Result<ProcessPageResult> render_existing_translation(PageRun run, const fs::path& ocr_path,
                                                      const fs::path& translation_path, std::string message) {
  if (auto ran = render_page(run, ocr_path, translation_path); !ran) {
    return render_failed(std::move(run), std::move(ran).error());
  }
  MangaPage& done = run.entry();
  const fs::path report = quality_path(run.chapter_dir, run.index);
  done.ocr_path = path_text(ocr_path);
  done.translation_path = path_text(translation_path);
  // A translation may come without a report; the path is then empty and both counts become 0.
  done.quality_path = path_exists(report) ? std::optional(path_text(report)) : std::nullopt;
  take_report_counts(done, report);
  return finish_rendered_page(std::move(run), std::move(message));
}

}  // namespace pw
