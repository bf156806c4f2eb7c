#include "pipeline/page_processing.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/helper_runner.hpp"
#include "pipeline/task_progress.hpp"
#include "pipeline/translation_step.hpp"
#include "records/ocr_records.hpp"
#include "settings/app_settings.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

uint64_t page_number(uint64_t page_index) { return page_index + 1; }

// The page's counts from its quality report, 0 and 0 when it cannot be read.
void take_report_counts(MangaPage& page, const fs::path& report_path) {
  const QualityMetadata meta = read_quality_metadata(report_path).value_or(QualityMetadata{});
  page.review_count = meta.needs_review_count;
  page.warning_count = meta.warning_count;
}

void record_translation(MangaPage& page, const fs::path& full_translation, const fs::path& report,
                        std::optional<AiTokenUsage> token_usage) {
  page.translation_path = path_text(full_translation);
  page.quality_path = path_text(report);
  take_report_counts(page, report);
  page.token_usage = std::move(token_usage);
  page.error.reset();
}

// The rendered image, and the overlay only when the settings ask for it.
Status record_render(const AppContext& context, MangaPage& page, const fs::path& rendered, const fs::path& overlay) {
  const AppSettings settings = TRY(read_settings(context.settings()));
  page.status = PageStatus::Rendered;
  page.translated_path = path_text(rendered);
  page.bbox_debug_path = settings.debug_bbox_overlay ? std::optional(path_text(overlay)) : std::nullopt;
  page.error.reset();
  return ok();
}

void record_chapter_rendered(const AppContext& context, ChapterMeta& chapter, const fs::path& chapter_dir,
                             uint64_t page_index) {
  chapter.current_page = page_index;
  const bool all_rendered =
      std::ranges::all_of(chapter.pages, [](const MangaPage& page) { return page.status == PageStatus::Rendered; });
  chapter.status = all_rendered ? "completed" : "processing";
  chapter.updated_at = context.now_text();
  sync_quality_metadata(chapter_dir, chapter);
}

// Both render steps end alike: the page rendered, the chapter's state, a save, the "done"
// event, and the reply with the rendered image.
Result<ProcessPageResult> finish_rendered_page(const AppContext& context, ChapterMeta chapter,
                                               const fs::path& chapter_dir, uint64_t page_index, std::string message) {
  const fs::path rendered = translated_image_path(chapter_dir, page_index);
  TRY(record_render(context, chapter.pages[page_index], rendered, bbox_debug_path(chapter_dir, page_index)));
  record_chapter_rendered(context, chapter, chapter_dir, page_index);
  TRY(save_chapter(chapter_dir, chapter));
  emit_task_progress(context, chapter, page_index, "done", "Done", message, false);
  std::string data_url = TRY(image_data_url(rendered));
  return ProcessPageResult{std::move(chapter), std::move(data_url), page_index, std::move(message)};
}

Result<MangaPage> page_at(const ChapterMeta& chapter, uint64_t page_index) {
  if (page_index >= chapter.pages.size()) return fail(std::string(kPageIndexOutOfRange));
  return chapter.pages[page_index];
}

// The render stage of both render steps: the "render" event and the render program. Gives the
// step failure's reply when the program fails, nothing when it succeeds.
std::optional<Result<ProcessPageResult>> render_or_fail(const AppContext& context, ChapterMeta& chapter,
                                                        const fs::path& chapter_dir, uint64_t page_index,
                                                        const fs::path& source_image, const fs::path& ocr_path,
                                                        const fs::path& translation_path) {
  emit_task_progress(context, chapter, page_index, "render", "Rendering",
                     "Rendering translated text back into the page.", true);
  auto ran = run_renderer(context, source_image, ocr_path, translation_path,
                          translated_image_path(chapter_dir, page_index), bbox_debug_path(chapter_dir, page_index));
  if (ran) return std::nullopt;
  return fail_page_step(context, std::move(chapter), chapter_dir, page_index, source_image,
                        fmt::format("Render failed on page {}.", page_number(page_index)), std::move(ran).error());
}

}  // namespace

Result<ProcessPageResult> fail_page_step(const AppContext& context, ChapterMeta chapter, const fs::path& chapter_dir,
                                         uint64_t page_index, const fs::path& source_image,
                                         std::string_view event_message, std::string error) {
  emit_task_progress(context, chapter, page_index, "error", "Error", event_message, false);
  return mark_page_failed(context, std::move(chapter), chapter_dir, page_index, source_image, std::move(error));
}

Result<ProcessPageResult> mark_page_failed(const AppContext& context, ChapterMeta chapter, const fs::path& chapter_dir,
                                           uint64_t page_index, const fs::path& source_image, std::string error) {
  if (page_index < chapter.pages.size()) {
    MangaPage& page = chapter.pages[page_index];
    page.status = PageStatus::Failed;
    page.error = error;
  }
  chapter.current_page = page_index;
  chapter.status = "processing";
  chapter.updated_at = context.now_text();
  TRY(save_chapter(chapter_dir, chapter));
  std::string data_url = TRY(image_data_url(source_image));
  std::string message = fmt::format("Page {} failed: {}", page_number(page_index), error);
  return ProcessPageResult{std::move(chapter), std::move(data_url), page_index, std::move(message)};
}

Result<ProcessPageResult> process_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                       std::string_view target_language, std::optional<double> temperature,
                                       std::optional<std::string> thinking_level) {
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  const fs::path folder = TRY(chapter_dir(TRY(data_root(context.dirs)), chapter_id));
  ChapterMeta chapter = TRY(read_chapter(folder));
  const MangaPage page = TRY(page_at(chapter, page_index));
  const fs::path source_image = TRY(source_image_of(folder, page));
  const uint64_t number = page_number(page_index);

  emit_task_progress(context, chapter, page_index, "ocr", "OCR", "Reading text with OCR.", false);
  const fs::path ocr_path = page_file(folder / kOcrDir, page_index, ".json");
  if (auto ran = run_ocr(context, source_image, ocr_path); !ran) {
    return fail_page_step(context, std::move(chapter), folder, page_index, source_image,
                          fmt::format("OCR failed on page {}.", number), std::move(ran).error());
  }
  if (auto written = write_compact_ocr(ocr_path, compact_ocr_path(folder, page_index)); !written) {
    return fail_page_step(context, std::move(chapter), folder, page_index, source_image,
                          fmt::format("Compact OCR failed on page {}.", number), std::move(written).error());
  }

  MangaPage& recognised = chapter.pages[page_index];
  recognised.status = PageStatus::OcrDone;
  recognised.ocr_path = path_text(ocr_path);
  recognised.error.reset();
  chapter.current_page = page_index;
  chapter.status = "processing";
  chapter.updated_at = context.now_text();
  TRY(save_chapter(folder, chapter));

  const AiRuntimeOverrides overrides{.temperature = temperature, .thinking_level = std::move(thinking_level)};
  return translate_render_existing_ocr(context, std::move(chapter), folder, page_index, ocr_path, target_language,
                                       overrides, fmt::format("Rendered page {}", number));
}

Result<ProcessPageResult> translate_render_existing_ocr(const AppContext& context, ChapterMeta chapter,
                                                        const fs::path& chapter_dir, uint64_t page_index,
                                                        const fs::path& ocr_path, std::string_view target_language,
                                                        const std::optional<AiRuntimeOverrides>& overrides,
                                                        std::string message) {
  const MangaPage page = TRY(page_at(chapter, page_index));
  const fs::path source_image = TRY(source_image_of(chapter_dir, page));
  const uint64_t number = page_number(page_index);
  const fs::path full_translation = translation_full_write_path(chapter_dir, page_index);
  const fs::path report = quality_path(chapter_dir, page_index);

  emit_task_progress(context, chapter, page_index, "translate", "Translating",
                     "Gemini is translating. This step can take a while.", true);
  auto usage = translate_page(context, ocr_path, compact_translation_path(chapter_dir, page_index), full_translation,
                              report, target_language, page_index, overrides);
  if (!usage) {
    return fail_page_step(context, std::move(chapter), chapter_dir, page_index, source_image,
                          fmt::format("Translation failed on page {}.", number), std::move(usage).error());
  }
  MangaPage& translated = chapter.pages[page_index];
  translated.status = PageStatus::Translated;
  record_translation(translated, full_translation, report, *usage);
  chapter.updated_at = context.now_text();
  TRY(save_chapter(chapter_dir, chapter));

  if (auto failed = render_or_fail(context, chapter, chapter_dir, page_index, source_image, ocr_path,
                                   full_translation)) {
    return std::move(*failed);
  }
  MangaPage& done = chapter.pages[page_index];
  done.ocr_path = path_text(ocr_path);
  record_translation(done, full_translation, report, std::move(*usage));
  chapter.target_language = std::string(target_language);
  return finish_rendered_page(context, std::move(chapter), chapter_dir, page_index, std::move(message));
}

Result<ProcessPageResult> render_existing_translation(const AppContext& context, ChapterMeta chapter,
                                                      const fs::path& chapter_dir, uint64_t page_index,
                                                      const fs::path& ocr_path, const fs::path& translation_path,
                                                      std::string message) {
  const MangaPage page = TRY(page_at(chapter, page_index));
  if (auto failed = render_or_fail(context, chapter, chapter_dir, page_index, TRY(source_image_of(chapter_dir, page)),
                                   ocr_path, translation_path)) {
    return std::move(*failed);
  }
  MangaPage& done = chapter.pages[page_index];
  const fs::path report = quality_path(chapter_dir, page_index);
  done.ocr_path = path_text(ocr_path);
  done.translation_path = path_text(translation_path);
  done.quality_path = path_exists(report) ? std::optional(path_text(report)) : std::nullopt;
  take_report_counts(done, report);
  return finish_rendered_page(context, std::move(chapter), chapter_dir, page_index, std::move(message));
}

}  // namespace pw
