// One page translated by one Gemini request carrying all of its OCR blocks.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ai/gemini_client.hpp"
#include "core/http_client.hpp"
#include "core/result.hpp"
#include "records/ocr_records.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// Sends the prompt pair with thinking asked for; when that fails for a reason that points at
// the thinking settings, sends the same prompts once more without them, and that second
// outcome is the one that counts. Every failure reads "Built-in model {model} failed: {error}".
// A reply that leaves blocks untranslated is a success; the caller finds the missing ids.
Result<AiTranslationResult> request_translation_payload(const AiConfig& config, std::string_view target_language,
                                                        std::span<const OcrBlock> blocks,
                                                        std::optional<std::string_view> task = std::nullopt,
                                                        const HttpTimeouts& timeouts = {});

// A retry: asks for `asked` only, with the retry note, and reads the answer against every text
// block of the page, so an id answered again is taken and replaces the earlier answer.
Result<AiTranslationResult> request_translation_retry(const AiConfig& config, std::string_view target_language,
                                                      std::span<const OcrBlock> asked,
                                                      std::span<const OcrBlock> page_blocks, std::string_view note,
                                                      const HttpTimeouts& timeouts = {});

}  // namespace pw
