/*
 * Replaces the translations of selected blocks with ones a Gemini model gives after seeing a crop
 * of the page. The page's OCR, its full translation and the configuration are read first, then the
 * region is cropped to a temporary file, sent with the prompt and deleted. The reply is merged
 * into the translation in memory, and only a complete merge reaches the disk. The backup is made
 * before the translation is overwritten, and rendering comes last because it reads the file just
 * written. The chapter is claimed before any of this starts.
 */
#include "pipeline/vision_fix.hpp"

#include <fmt/format.h>

#include "ai/translation_checks.hpp"
#include "core/files.hpp"
#include "core/private_temp_dir.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "pipeline/helper_runner.hpp"
#include "pipeline/page_quality.hpp"
#include "pipeline/vision_fix_blocks.hpp"
#include "pipeline/vision_fix_prompt.hpp"
#include "records/ocr_records.hpp"
#include "records/snipframe_command_line.hpp"
#include "settings/app_settings.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCropMimeType = "image/png";
constexpr std::string_view kImageInputHint =
    "Selected Gemini model may not support image input. Choose a vision-capable Gemini model.";

// What the fix works on, read before anything runs.
struct VisionPage {
  fs::path ocr_path;
  OcrPayload ocr;
  fs::path translation_path;  // where the full translation was found
  TranslationPayload translation;
  // Copies of the chosen blocks, in page order; the prompt, the reply check and the replacement
  // all work from this list.
  std::vector<OcrBlock> selected;
};

Result<VisionPage> read_vision_page(const PageRun& run, const VisionFixRequest& request) {
  VisionPage page;
  page.ocr_path = ocr_in_path(run.chapter_dir, run.index);
  page.ocr = TRY(read_ocr_payload(page.ocr_path));
  page.translation_path = translation_full_path(run.chapter_dir, run.index);
  // Tested before reading, so that a page not yet translated gets advice on what to do instead of
  // a file error.
  if (!path_exists(page.translation_path)) {
    return fail("This page has no full translation JSON yet. Translate or Repair Page first.");
  }
  page.translation = TRY(read_translation_payload(page.translation_path));
  page.selected = TRY(selected_ocr_blocks(page.ocr.blocks, request.selected_ids));
  return page;
}

// The configuration with the request's model, temperature and thinking level, each falling
// back to the vision settings.
Result<AiConfig> vision_config(const PageRun& run, const VisionFixRequest& request) {
  AiConfig config = TRY(run.ai_config());
  const AppSettings& settings = *TRY(run.settings());
  // A model of blanks only counts as not given: "  " selects the model from the vision settings.
  // Temperature and thinking level are tested for presence alone, so a temperature of 0 is kept.
  const bool model_given = request.vision_model && !is_blank(*request.vision_model);
  apply_runtime_overrides(config, AiRuntimeOverrides{
                                      .temperature = request.temperature.value_or(settings.vision_temperature),
                                      .model = model_given ? *request.vision_model : settings.vision_model,
                                      .thinking_level = request.thinking_level.value_or(settings.vision_thinking_level),
                                  });
  return config;
}

// The crop in the private temporary folder. An unsafe folder fails like a crop that cannot run.
Result<fs::path> crop_selection(const PageRun& run, const VisionFixRequest& request) {
  const fs::path crop = TRY(private_temp_dir(run.context.environment)) / vision_crop_file_name(run.index);
  TRY(run_crop_region(run.context, run.source_image, crop, request.selection_bbox));
  return crop;
}

// Steps after a good reply: backup, full translation, compact translation, quality report.
Status write_fixed_translation(const PageRun& run, const VisionPage& page, const AiConfig& config,
                               TranslationPayload translation, const std::optional<AiTokenUsage>& vision_usage) {
  std::error_code ignored;  // a backup that cannot be made does not stop the fix
  // The copy has to precede the write below, which may replace the file it is taken from. An
  // earlier backup at the same path is overwritten, so it holds the translation as it was before
  // the latest fix.
  fs::copy_file(page.translation_path, vision_fix_backup_path(run.chapter_dir, run.index),
                fs::copy_options::overwrite_existing, ignored);

  TRY(write_translation_payload(translation_full_write_path(run.chapter_dir, run.index), translation));
  // The compact text is written from all blocks of the page, not just the selected ones, since it
  // replaces the whole file.
  TRY(write_compact_translation(compact_translation_path(run.chapter_dir, run.index), page.ocr.blocks,
                                translation.translations, run.index));
  const fs::path report_path = quality_path(run.chapter_dir, run.index);
  // The old usage must be read before the report is overwritten, so that the new report adds the
  // vision request to what the page had used before. Without a readable report the old side of the
  // merge stays empty.
  std::optional<AiTokenUsage> old_usage;
  if (auto old_report = read_quality_metadata(report_path)) old_usage = old_report->token_usage;
  return write_quality_report(report_path, build_quality_report(run.index, config, page.ocr.blocks, translation, true,
                                                                merge_token_usage(std::move(old_usage), vision_usage)));
}

}  // namespace

std::string vision_crop_file_name(uint64_t page_index) {
  // Page numbers in the name count from 1 and are padded to three digits: index 4 gives
  // "manga_vision_fix_page_005".
  return unique_temp_file_name(fmt::format("manga_vision_fix_page_{:03}", page_index + 1), ".png");
}

Status run_crop_region(const AppContext& context, const fs::path& source_image, const fs::path& crop,
                       const SelectionBbox& selection) {
  // The folder must exist before the helper is started with a path inside it.
  TRY(create_dirs(crop.parent_path()));
  const BBox region{selection.x, selection.y, selection.w, selection.h};
  return run_helper_program(context, kCropHelper, snipframe_arguments(source_image, crop, region));
}

Result<AiTranslationResult> request_gemini_native_vision_fix(const AiConfig& config, std::string_view system_text,
                                                             std::string_view user_text, const fs::path& crop,
                                                             std::span<const OcrBlock> selected,
                                                             const HttpTimeouts& timeouts) {
  // Encoded once, outside the body builder, so that a second attempt without thinking reuses the
  // same data.
  const std::string image = base64_encode(TRY(read_file_bytes(crop)));
  auto exchange = send_gemini_native_with_thinking_fallback(
      config,
      [&](bool with_thinking) {
        return gemini_native_vision_body(config, system_text, user_text, kCropMimeType, image, with_thinking);
      },
      timeouts);
  if (!exchange.reply) {
    std::string error = std::move(exchange.reply).error();
    const std::string lowered = to_lower(error);
    const bool names_images = lowered.find("image") != std::string::npos ||
                              lowered.find("vision") != std::string::npos ||
                              lowered.find("inline") != std::string::npos;
    // An error such as "Inline data unsupported" matches "inline" after lowering and gets the hint
    // appended. After a retry without thinking the error is passed on as it is.
    if (!exchange.retried_without_thinking && names_images) error = fmt::format("{}. {}", error, kImageInputHint);
    return fail(std::move(error));
  }
  return parse_gemini_native_response(*exchange.reply, config, selected);
}

Result<ProcessPageResult> vision_fix_page(const AppContext& context, const VisionFixRequest& request) {
  // The result is kept in a local until the function returns, so the claim's lifetime spans the
  // rendering as well.
  const auto running = TRY(context.running_chapters->claim(request.chapter_id));
  if (request.selected_ids.empty()) return fail(std::string(kNoBlocksSelected));
  PageRun run = TRY(PageRun::open(context, request.chapter_id, request.page_index));
  VisionPage page = TRY(read_vision_page(run, request));
  // Page and configuration errors return before the crop stage is announced.
  const AiConfig config = TRY(vision_config(run, request));

  run.emit("crop", "Cropping", "Cropping the selected image region for Vision AI.", true);
  auto crop = crop_selection(run, request);
  if (!crop) {
    run.emit("error", "Error", fmt::format("Vision crop failed on page {}.", run.number), false);
    return fail(std::move(crop).error());
  }

  run.emit("vision", "Vision AI", "Gemini Vision is checking the selected translation.", true);
  const TranslationPrompt prompt =
      vision_fix_prompt_parts(config, request.target_language, page.selected, translations_by_id(page.translation));
  auto reply = request_gemini_native_vision_fix(config, prompt.system, prompt.user, *crop, page.selected);
  // Deleted before the reply is examined, so the success and failure paths both leave no crop to
  // clean up.
  discard_temp_file(*crop);
  if (!reply) {
    run.emit("error", "Error", fmt::format("Vision AI failed on page {}.", run.number), false);
    return fail(fmt::format("Vision model {} failed: {}", config.model, reply.error()));
  }

  // From here the reply is a map from id to text, checked against the selected blocks.
  const CompactTranslations fixed = TRY(compact_translations_by_id(page.selected, reply->payload));
  // `page.translation` must not be used after this move; the write below still needs the page's
  // OCR blocks and translation path.
  TranslationPayload translation = std::move(page.translation);
  // This changes the translation in memory only. An error here returns before the backup and the
  // writes, so the stored files keep their content.
  TRY(replace_selected_translations(translation, page.selected, fixed));
  TRY(write_fixed_translation(run, page, config, std::move(translation), reply->token_usage));

  const fs::path written = translation_full_write_path(run.chapter_dir, run.index);
  const std::string message =
      fmt::format("Vision Fix updated {} blocks and rendered page {}", fixed.size(), run.number);
  // `run` is moved into the call, so the path and the message that depend on it are built
  // beforehand.
  return render_existing_translation(std::move(run), page.ocr_path, written, message);
}

}  // namespace pw
