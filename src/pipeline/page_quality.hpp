// Filling and writing a page's quality report: blocks that need a human look, and warnings
// about translations that look transliterated, oversized for their block, or unsure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/result.hpp"
#include "records/chapter_record.hpp"
#include "records/ocr_records.hpp"
#include "records/quality_report.hpp"
#include "records/translation_payload.hpp"
#include "settings/ai_config.hpp"
#include "settings/app_settings.hpp"

namespace pw {

// Below this a block needs review and is warned about.
inline constexpr double kLowConfidence = 0.45;

// Reads only the configuration's source language; cannot fail.
PageQualityReport build_quality_report(uint64_t page_index, const AiConfig& config, std::span<const OcrBlock> blocks,
                                       const TranslationPayload& payload, bool complete,
                                       std::optional<AiTokenUsage> token_usage);

}  // namespace pw
