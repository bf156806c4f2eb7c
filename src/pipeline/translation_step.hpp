// The translation step of a page: one request for all OCR blocks, at most two retries that
// ask only for the blocks still missing, then the compact translation text, the full
// translation JSON and the quality report, written only once every text block has a
// translation. A page without blocks is written as "No OCR text detected." with no request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "pipeline/page_run.hpp"
#include "records/chapter_record.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"
#include "settings/ai_config.hpp"

namespace pw {

inline constexpr std::string_view kNoOcrTextSummary = "No OCR text detected.";
inline constexpr int kTranslationRetries = 2;

// The accepted translations of a page (OCR order) with what the requests reported.
struct PageTranslation {
  TranslationPayload payload;
  std::optional<AiTokenUsage> token_usage;  // all requests merged, the first one's provider and model
};

// "Retry attempt {n}. The previous response missed these block ids: {ids}. Return
// translations for these ids only."
std::string translation_retry_note(int attempt, std::span<const std::string> missing_ids);

// Steps 4 to 8 of the step: the first request, the retries, and the checks of the returned
// ids. Errors: the request's text, the unknown-id texts, the incomplete text.
Result<PageTranslation> translate_blocks(const AiConfig& config, std::string_view target_language,
                                         std::span<const OcrBlock> blocks);

// The whole step for the run's page, writing its compact and full translation and its quality
// report; returns the merged token usage (none without a request). The full translation's
// folder is not created: the page's folders come with the chapter.
Result<std::optional<AiTokenUsage>> translate_page(const PageRun& run, const std::filesystem::path& ocr_path,
                                                   std::string_view target_language,
                                                   const std::optional<AiRuntimeOverrides>& overrides);

}  // namespace pw
