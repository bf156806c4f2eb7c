/*
 * Prepares a chapter's OCR files, writes the agent prompt, and renders pages from translation
 * files made elsewhere. The commands that take an AppContext claim the chapter, read its record
 * into a ManualChapter, change that copy and save it near the end. Both render commands go through
 * `render_manual_page_inner`, which recognises the page if needed, checks the translation's ids
 * against the OCR blocks, writes the accepted translation and its report, then runs the renderer.
 * It changes the record only in memory; its callers save.
 */
#include "pipeline/manual_workflow.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ai/agent_prompt.hpp"
#include "ai/translation_checks.hpp"
#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/chapter_page.hpp"
#include "pipeline/helper_runner.hpp"
#include "pipeline/page_quality.hpp"
#include "pipeline/settings_snapshot.hpp"
#include "records/compact_translation.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"
#include "settings/app_settings.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

// The chapter a manual command works on, with the settings read once for the whole command.
struct ManualChapter : OpenChapter {
  ManualChapter(const AppContext& context, OpenChapter open)
      : OpenChapter(std::move(open)), context(context), settings(context) {}

  // Held by reference, so the context must outlive this object.
  const AppContext& context;
  SettingsSnapshot settings;
};

// The page's OCR JSON file; a page without one is recognised into the current OCR folder.
Result<fs::path> ensure_ocr_file(const ManualChapter& open, const MangaPage& page) {
  // An existing file is reused as it is; to have a page recognised again, its file has to be gone
  // first.
  fs::path path = ocr_in_path(open.chapter_dir, page.index);
  if (path_exists(path)) return path;
  path = page_file(open.chapter_dir / kOcrDir, page.index, ".json");
  TRY(run_ocr(open.context, *TRY(open.settings.without_key()), TRY(source_image_of(open.chapter_dir, page)), path));
  return path;
}

// What the page's translation file says, and the ids it names that are no text block of the
// page (only the compact text can name them; the full JSON's are found by the validation).
struct ManualTranslation {
  TranslationPayload payload;
  std::vector<std::string> extra_ids;
};

// The compact translation text when it exists, else the full translation JSON.
Result<ManualTranslation> read_manual_translation(const fs::path& dir, uint64_t index,
                                                  std::span<const OcrBlock> blocks) {
  const fs::path compact = compact_translation_path(dir, index);
  // The compact text wins when both files exist; an error in it is returned, with no fallback to
  // the JSON.
  if (path_exists(compact)) {
    CompactTranslations translations = TRY(parse_compact_translation(compact));
    // Taken before the next line moves the translations away.
    std::vector<std::string> extra = compact_extra_ids(blocks, translations);
    return ManualTranslation{compact_translation_payload(blocks, std::move(translations)), std::move(extra)};
  }
  auto text = read_text_file(translation_full_path(dir, index));
  if (!text) return fail(fmt::format("Could not read page_{:03}.json: {}", index + 1, text.error()));
  auto payload = json::read<TranslationPayload>(*text);
  if (!payload)
    return fail(fmt::format("Manual translation page {} JSON parse failed: {}", index + 1, payload.error()));
  return ManualTranslation{std::move(*payload), {}};
}

// The page step's outcome when it did not fail.
struct ManualPageRendered {
  std::string image_data_url;
  uint64_t page_index = 0;
  uint64_t missing_ids = 0;  // OCR blocks left without a translation
};
// The page was not rendered; the reason is on its record (`error`, `warning_count` 1).
struct ManualPageSkipped {};
using ManualRenderOutcome = std::variant<ManualPageRendered, ManualPageSkipped>;

// Status and file paths stay as they were: a page rendered earlier keeps its image and still
// counts as rendered in `save_rendered_chapter`. The missing flag is cleared because a translation
// was found and read before any skip.
ManualRenderOutcome skip_page(MangaPage& page, std::string reason) {
  page.warning_count = 1;
  page.error = std::move(reason);
  page.manual_translation_missing = false;
  return ManualPageSkipped{};
}

// Renders page `index` of the record (changed in place, not saved) from its compact translation
// text, or else its full translation JSON.
Result<ManualRenderOutcome> render_manual_page_inner(ManualChapter& open, uint64_t index) {
  const fs::path& dir = open.chapter_dir;
  ChapterMeta& chapter = open.chapter;
  if (index >= chapter.pages.size()) return fail(fmt::format("Manual render page {} is out of range", index + 1));
  // The OCR file is looked up by the entry's own `page.index`, while the other files here go by
  // the position `index`; the two have to agree.
  const fs::path ocr_path = TRY(ensure_ocr_file(open, std::as_const(chapter.pages)[index]));
  TRY(write_compact_ocr(ocr_path, compact_ocr_path(dir, index)));
  const OcrPayload ocr = TRY(read_ocr_payload(ocr_path));
  ManualTranslation translation = TRY(read_manual_translation(dir, index, ocr.blocks));

  // Splits the result into accepted entries, ids unknown to the OCR, and OCR ids left
  // untranslated. Unknown ids stop the page; missing ones still let it render, with warnings.
  ValidatedTranslations checked = validated_translations(ocr.blocks, std::move(translation.payload.translations));
  std::vector<std::string> unknown = std::move(translation.extra_ids);
  unknown.insert(unknown.end(), checked.unknown.begin(), checked.unknown.end());
  // std::unique drops only neighbours, so the sort has to come first: "b9", "b2", "b9" become "b2,
  // b9" in the message.
  std::ranges::sort(unknown);
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  // One unknown id is enough to skip the page, before a translation, report or image is written.
  if (!unknown.empty()) {
    return skip_page(
        chapter.pages[index],
        fmt::format("Manual translation has unknown block ids not present in OCR: {}", fmt::join(unknown, ", ")));
  }
  // Without this check a translation with no usable entry would still reach the renderer and mark
  // the page rendered.
  if (checked.valid.empty()) return skip_page(chapter.pages[index], "Manual translation has no valid block ids.");

  const AppSettings& settings = *TRY(open.settings.without_key());
  const AiConfig report_config = ai_config_from(settings);
  TranslationPayload payload = std::move(translation.payload);
  // From here on the payload holds just the accepted entries; the report, the saved JSON and the
  // renderer all work from this list.
  payload.translations = std::move(checked.valid);
  const PageQualityReport report =
      build_quality_report(index, report_config, ocr.blocks, payload, checked.missing.empty(), std::nullopt);

  const fs::path translation_path = translation_full_write_path(dir, index);
  const fs::path report_path = quality_path(dir, index);
  const fs::path image = translated_image_path(dir, index);
  const fs::path overlay = bbox_debug_path(dir, index);
  // Both files come first: the renderer is given the translation JSON, and the counts below are
  // read back from the report. A page translated by compact text also gets a full JSON this way.
  TRY(write_translation_payload(translation_path, payload));
  TRY(write_quality_report(report_path, report));
  TRY(run_renderer(open.context, settings,
                   RenderPaths{.source_image = TRY(source_image_of(dir, chapter.pages[index])),
                               .ocr_json = ocr_path,
                               .translation_json = translation_path,
                               .output_image = image,
                               .overlay_image = overlay}));
  // An unreadable report counts as 0 and 0 instead of failing a page that is already rendered.
  const QualityMetadata counts = read_quality_metadata(report_path).value_or(QualityMetadata{});

  // The entry is touched only now, so an error in the steps above leaves it as it was.
  MangaPage& page = chapter.pages[index];
  page.status = PageStatus::Rendered;
  page.ocr_path = path_text(ocr_path);
  page.translation_path = path_text(translation_path);
  page.quality_path = path_text(report_path);
  page.translated_path = path_text(image);
  page.bbox_debug_path = settings.render.debug_bbox_overlay ? std::optional(path_text(overlay)) : std::nullopt;
  page.review_count = counts.needs_review_count;
  // A report with 1 warning and 2 missing ids gives 3.
  page.warning_count = counts.warning_count + checked.missing.size();
  // A rendered page can carry an error: it lists the blocks left untranslated, and a complete
  // translation clears an older text.
  page.error =
      checked.missing.empty()
          ? std::nullopt
          : std::optional(fmt::format("Manual render missing block ids: {}", fmt::join(checked.missing, ", ")));
  page.manual_translation_missing = false;
  return ManualPageRendered{
      .image_data_url = TRY(image_data_url(image)), .page_index = index, .missing_ids = checked.missing.size()};
}

// Saves the chapter after a render of all pages: "completed" when every page is rendered, else
// "manual_rendered"; the last page rendered becomes the current one.
Status save_rendered_chapter(ManualChapter& open, std::optional<uint64_t> last_rendered) {
  ChapterMeta& chapter = open.chapter;
  if (last_rendered) chapter.current_page = *last_rendered;
  // Pages rendered by earlier commands count too, and a chapter without pages passes as
  // "completed".
  const bool all_rendered =
      std::ranges::all_of(chapter.pages, [](const MangaPage& page) { return page.status == PageStatus::Rendered; });
  chapter.status = all_rendered ? "completed" : "manual_rendered";
  chapter.updated_at = open.context.now_text();
  return save_chapter(open.chapter_dir, chapter);
}

}  // namespace

// The record is saved once, after the last page. An error on the way leaves the stored record
// unchanged, though OCR files made so far stay and are reused by the next call.
Result<ManualPrepareResult> prepare_manual_chapter(const AppContext& context, std::string_view chapter_id,
                                                   std::string_view target_language) {
  // Claimed before the record is read and held until return, so reading, changing and saving fall
  // under one claim.
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  ManualChapter open(context, TRY(open_chapter(context, chapter_id)));
  const fs::path& dir = open.chapter_dir;
  ChapterMeta& chapter = open.chapter;
  for (std::string_view folder :
       {kManualDir, kOcrDir, kCompactOcrDir, kCompactTranslationDir, kFullTranslationDir, kRenderedImageDir}) {
    TRY(create_dirs(dir / folder));
  }
  for (std::size_t i = 0; i < chapter.pages.size(); ++i) {
    MangaPage& page = chapter.pages[i];
    const fs::path ocr_path = TRY(ensure_ocr_file(open, page));
    TRY(write_compact_ocr(ocr_path, compact_ocr_path(dir, page.index)));
    // A page rendered before goes back to OcrDone and has to be rendered again before the chapter
    // can be "completed"; its image paths are kept.
    page.status = PageStatus::OcrDone;
    page.ocr_path = path_text(ocr_path);
    page.error.reset();
  }
  chapter.target_language = std::string(target_language);
  chapter.status = "manual_ready";
  chapter.updated_at = context.now_text();
  TRY(save_chapter(dir, chapter));

  // Names a prompt left by an earlier `create_agent_prompt`; a chapter without one gets no path.
  const fs::path prompt = dir / kManualDir / kAgentPromptFile;
  return ManualPrepareResult{.chapter = std::move(chapter),
                             .prompt_path = path_exists(prompt) ? std::optional(path_text(prompt)) : std::nullopt,
                             .message = "Manual OCR is ready. Use Get Prompt next."};
}

Result<AgentPromptResult> create_agent_prompt(const SettingsContext& context, std::string_view chapter_id,
                                              std::string_view target_language, const Clock& clock) {
  const fs::path dir = TRY(chapter_dir(TRY(data_root(context.dirs)), chapter_id));
  ChapterMeta chapter = TRY(read_chapter(dir));
  // Read before the first write, so unreadable settings leave folders and record untouched.
  const AppSettings settings = TRY(read_settings(context));

  const fs::path manual_dir = dir / kManualDir;
  for (const fs::path& folder : {manual_dir, dir / kCompactOcrDir, dir / kCompactTranslationDir}) {
    TRY(create_dirs(folder));
  }
  chapter.target_language = std::string(target_language);
  chapter.status = "manual_prompt_ready";
  chapter.updated_at = format_rfc3339(clock());
  TRY(save_chapter(dir, chapter));

  const AgentPromptFolders folders{.chapter = path_text(dir),
                                   .compact_ocr = path_text(dir / kCompactOcrDir),
                                   .compact_translation = path_text(dir / kCompactTranslationDir),
                                   .translated_images = path_text(dir / kRenderedImageDir)};
  std::string prompt = agent_prompt_text(chapter, settings, folders, target_language);
  const fs::path prompt_path = manual_dir / kAgentPromptFile;
  TRY(write_file_atomic(prompt_path, prompt));
  // Filled by position: the last three members are all strings, so a swapped order would still
  // compile. The prompt is moved only after it was written to the file.
  return AgentPromptResult{std::move(chapter), path_text(prompt_path), std::move(prompt), "Agent prompt created."};
}

Result<ManualRenderResult> render_manual_page(const AppContext& context, std::string_view chapter_id,
                                              uint64_t page_index) {
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  ManualChapter open(context, TRY(open_chapter(context, chapter_id)));
  const fs::path& dir = open.chapter_dir;
  ChapterMeta& chapter = open.chapter;
  const uint64_t number = page_index + 1;
  if (page_index >= chapter.pages.size()) return fail(fmt::format("Manual render page {} is out of range", number));

  // A missing file gives a successful reply, not an error: the flag is saved on the page, and the
  // reply lists the page's number and the path where the compact text is expected.
  if (!has_manual_translation(dir, page_index)) {
    chapter.pages[page_index].manual_translation_missing = true;
    chapter.status = "manual_rendered";
    chapter.updated_at = context.now_text();
    TRY(save_chapter(dir, chapter));
    return ManualRenderResult{
        .chapter = std::move(chapter),
        .skipped_pages = 1,
        .missing_pages = {number},
        .page_index = page_index,
        .message = fmt::format("No compact manual translation for page {}. Expected {}", number,
                               path_text(compact_translation_path(dir, page_index))),
    };
  }
  const ManualRenderOutcome outcome = TRY(render_manual_page_inner(open, page_index));
  const auto* rendered = std::get_if<ManualPageRendered>(&outcome);
  // A skip is an error here, whereas `render_manual_translations` counts it and goes on.
  if (!rendered) return fail(fmt::format("Manual translation page {} has no valid block ids.", number));
  chapter.current_page = page_index;
  // This command leaves "manual_rendered" even when each page is now rendered; in this workflow
  // `render_manual_translations` is what sets "completed".
  chapter.status = "manual_rendered";
  chapter.updated_at = context.now_text();
  TRY(save_chapter(dir, chapter));
  return ManualRenderResult{.chapter = std::move(chapter),
                            .rendered_pages = 1,
                            .skipped_pages = rendered->missing_ids > 0 ? 1u : 0u,
                            .image_data_url = rendered->image_data_url,
                            .page_index = page_index,
                            .message = fmt::format("Rendered manual page {}", number)};
}

// Goes through the pages in order; absent files and skipped pages are counted, an error ends the
// loop. With page 1 complete, page 2 lacking a block and page 3 without a file, the reply says 2
// rendered and 2 skipped, because page 2 counts in both, and the message ends "Missing
// translations: 3."
Result<ManualRenderResult> render_manual_translations(const AppContext& context, std::string_view chapter_id) {
  const auto running = TRY(context.running_chapters->claim(chapter_id));
  ManualChapter open(context, TRY(open_chapter(context, chapter_id)));
  const fs::path& dir = open.chapter_dir;
  ChapterMeta& chapter = open.chapter;
  ManualRenderResult result;
  const std::size_t page_count = chapter.pages.size();
  for (uint64_t index = 0; index < page_count; ++index) {
    if (!has_manual_translation(dir, index)) {
      ++result.skipped_pages;
      result.missing_pages.push_back(index + 1);
      continue;
    }
    auto outcome = render_manual_page_inner(open, index);
    if (!outcome) {  // the pages rendered before it keep their state
      // `page_index` is the last page rendered, or empty if none was. Should this save fail, its
      // error is returned instead of the page's.
      TRY(save_rendered_chapter(open, result.page_index));
      return fail(std::move(outcome).error());
    }
    const auto* rendered = std::get_if<ManualPageRendered>(&*outcome);
    if (!rendered) {
      ++result.skipped_pages;
      continue;
    }
    ++result.rendered_pages;
    if (rendered->missing_ids > 0) ++result.skipped_pages;
    result.image_data_url = rendered->image_data_url;
    result.page_index = index;
  }
  // Saved even when nothing was rendered, so the reasons set by `skip_page` reach the record.
  TRY(save_rendered_chapter(open, result.page_index));

  const std::string tail = result.missing_pages.empty()
                               ? std::string()
                               : fmt::format(" Missing translations: {}.", fmt::join(result.missing_pages, ", "));
  result.message =
      fmt::format("Rendered {} manual pages, skipped {}.{}", result.rendered_pages, result.skipped_pages, tail);
  result.chapter = std::move(chapter);
  return result;
}

}  // namespace pw
