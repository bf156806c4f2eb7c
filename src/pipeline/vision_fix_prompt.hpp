// The prompt pair of a vision-fix request: the model sees a crop of the page and corrects the
// translations of the OCR blocks the user selected in it.
#pragma once

#include <span>
#include <string_view>

#include "ai/translation_prompt.hpp"
#include "records/compact_translation.hpp"
#include "records/ocr_records.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// System: the base system prompt, the program guardrail and the vision task. User: the two
// languages, the task and its rules, then one "id: source=`...` current=`...`" line for each
// selected block, `current` being the block's translation in `current` (empty without one).
TranslationPrompt vision_fix_prompt_parts(const AiConfig& config, std::string_view target_language,
                                          std::span<const OcrBlock> selected, const CompactTranslations& current);

}  // namespace pw
