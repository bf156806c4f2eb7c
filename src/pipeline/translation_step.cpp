/*
 * Reads a page's OCR blocks, obtains translations for them and writes the page's compact text,
 * full JSON and quality report. A page without blocks takes a short path that writes the same
 * three files with a fixed summary. Otherwise the blocks go out in one request, the answers are
 * checked against the block ids, and the missing ids drive smaller requests until none is left or
 * the attempts run out. Writing starts only after that loop has succeeded, so a failed request or
 * an unknown id leaves the files on disk as they were.
 */
#include "pipeline/translation_step.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ai/translation_checks.hpp"
#include "ai/translation_request.hpp"
#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "pipeline/page_quality.hpp"
#include "records/compact_translation.hpp"
#include "records/ocr_records.hpp"
#include "settings/app_settings.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

std::string joined(std::span<const std::string> ids) { return fmt::format("{}", fmt::join(ids, ", ")); }

// The result follows the order of `blocks`, not of `ids`, and an id without a block is passed
// over. The set holds views into `ids`, which must stay unchanged during the call.
std::vector<OcrBlock> blocks_with_ids(std::span<const OcrBlock> blocks, std::span<const std::string> ids) {
  const std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
  std::vector<OcrBlock> selected;
  for (const OcrBlock& block : blocks) {
    if (wanted.contains(block.id)) selected.push_back(block);
  }
  return selected;
}

// `offered` is moved from only when `held` is empty, so a retry can fill a gap left by the first
// answer but not replace what it said.
void keep_first(std::optional<std::string>& held, std::optional<std::string>& offered) {
  if (!held) held = std::move(offered);
}

Status write_full_translation(const fs::path& path, const TranslationPayload& payload) {
  return write_file_atomic(path, json::to_pretty(payload));
}

// No blocks at all: the three files of an empty page, without a request or a key.
Status write_page_without_text(const PageRun& run) {
  // Read before the first write, so a settings error leaves the page's files untouched.
  const AppSettings& settings = *TRY(run.settings());
  const TranslationPayload payload{.page_summary = std::string(kNoOcrTextSummary)};
  TRY(write_full_translation(translation_full_write_path(run.chapter_dir, run.index), payload));
  TRY(write_compact_translation(compact_translation_path(run.chapter_dir, run.index), {}, {}, run.index));
  const PageQualityReport report{.page_index = run.index,
                                 .source_language_setting = settings.source_language,
                                 .page_summary = payload.page_summary,
                                 .complete = true};
  return write_quality_report(quality_path(run.chapter_dir, run.index), report);
}

}  // namespace

std::string translation_retry_note(int attempt, std::span<const std::string> missing_ids) {
  return fmt::format(
      "Retry attempt {}. The previous response missed these block ids: {}. Return translations for these ids only.",
      attempt, joined(missing_ids));
}

Result<PageTranslation> translate_blocks(const AiConfig& config, std::string_view target_language,
                                         std::span<const OcrBlock> blocks) {
  const std::string_view provider = provider_display_name(config.provider);
  // Blocks that all have blank text leave nothing to ask for, and the answer to an empty
  // request would be refused as empty.
  if (std::ranges::all_of(blocks, [](const OcrBlock& block) { return is_blank(block.text); })) return PageTranslation{};
  AiTranslationResult first = TRY(request_translation_payload(config, target_language, blocks));
  PageTranslation translation{
      .payload = {.page_summary = std::move(first.payload.page_summary),
                  .source_language_detected = std::move(first.payload.source_language_detected)},
      .token_usage = std::move(first.token_usage)};
  ValidatedTranslations checked = validated_translations(blocks, std::move(first.payload.translations));
  // An unknown id ends the step at once; only missing ids are worth another request.
  if (!checked.unknown.empty()) {
    return fail(fmt::format("{} translation returned unknown block ids not present in OCR: {}", provider,
                            joined(checked.unknown)));
  }

  // With b001, b002 and b003 sent and b002 left out of the answer, attempt 1 asks for b002 alone.
  // If that answer holds it, `missing` becomes empty and attempt 2 is not made.
  for (int attempt = 1; attempt <= kTranslationRetries && !checked.missing.empty(); ++attempt) {
    const std::vector<OcrBlock> missing_blocks = blocks_with_ids(blocks, checked.missing);
    const std::string note = translation_retry_note(attempt, checked.missing);
    // The complete block list goes along with the missing blocks. A request that fails here fails
    // the whole translation, including the answers accepted so far.
    AiTranslationResult retry = TRY(request_translation_retry(config, target_language, missing_blocks, blocks, note));
    translation.token_usage = merge_token_usage(std::move(translation.token_usage), std::move(retry.token_usage));
    keep_first(translation.payload.page_summary, retry.payload.page_summary);
    keep_first(translation.payload.source_language_detected, retry.payload.source_language_detected);

    // Later answers come last, so the retry's translation of an id wins.
    std::vector<TranslationBlock> answers = std::move(checked.valid);
    std::ranges::move(retry.payload.translations, std::back_inserter(answers));
    // The combined answers are checked against all blocks, not just the retried ones, so `missing`
    // again describes the whole page for the loop condition and the next note.
    checked = validated_translations(blocks, std::move(answers));
    if (!checked.unknown.empty()) {
      return fail(fmt::format("{} translation retry returned unknown block ids not present in OCR: {}", provider,
                              joined(checked.unknown)));
    }
  }
  if (!checked.missing.empty()) {
    return fail(fmt::format("{}: translation incomplete after retries. Missing block ids: {}", provider,
                            joined(checked.missing)));
  }
  translation.payload.translations = std::move(checked.valid);
  return translation;
}

Result<std::optional<AiTokenUsage>> translate_page(const PageRun& run, const fs::path& ocr_path,
                                                   std::string_view target_language,
                                                   const std::optional<AiRuntimeOverrides>& overrides) {
  const OcrPayload ocr = TRY(read_ocr_payload(ocr_path));
  // This looks at the list, not at the text: a page whose blocks are all blank goes on, needs a
  // configuration below, and gets its files without a request.
  if (ocr.blocks.empty()) {
    TRY(write_page_without_text(run));
    return std::optional<AiTokenUsage>{};
  }

  AiConfig config = TRY(run.ai_config());
  // Overrides must be in place before the request, and the report below is built from the same
  // configuration.
  apply_runtime_overrides(config, overrides);
  const PageTranslation translation = TRY(translate_blocks(config, target_language, ocr.blocks));

  const PageQualityReport report = build_quality_report(run.index, config, ocr.blocks, translation.payload,
                                                        /*complete=*/true, translation.token_usage);
  // The writes are separate and run in this order; the first that fails ends the step, with the
  // files before it already written.
  TRY(write_compact_translation(compact_translation_path(run.chapter_dir, run.index), ocr.blocks,
                                translation.payload.translations, run.index));
  TRY(write_full_translation(translation_full_write_path(run.chapter_dir, run.index), translation.payload));
  TRY(write_quality_report(quality_path(run.chapter_dir, run.index), report));
  return translation.token_usage;
}

}  // namespace pw
