// The two prompts of a page translation request: the system prompt (base prompt, program
// guardrail, the user's extra prompt, pipeline guardrail) and the user prompt (languages,
// OCR note, task and rules, box groups, one "id: text" line a non-empty OCR block).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/ocr_records.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// Also part of the agent prompt and of the vision-fix prompt.
inline constexpr std::string_view PROGRAM_GUARDRAIL =
    "Program guardrail (always applied):\n"
    "- First understand the intended manga dialogue from the page context, then translate meaning into natural "
    "target language.\n"
    "- OCR may be noisy, split across ids, missing punctuation, or have recognition mistakes; repair it only when "
    "context supports it.\n"
    "- Do not translate broken OCR word-by-word or as phonetic reading.\n"
    "- Keep proper names, spells, chants, SFX, and intentionally untranslated terms only when that fits the context.";

inline constexpr std::string_view kDefaultTranslationTask = "Translate every input block id.";

struct TranslationPrompt {
  std::string system;
  std::string user;
};

// The pipeline guardrail line for a target language.
std::string pipeline_guardrail(std::string_view target_language);

// "id: text" lines of the non-empty blocks: id trimmed, text trimmed with line feeds as spaces.
std::string prompt_block_lines(std::span<const OcrBlock> blocks);

// "Groups:\n" + "g001: b001 b002" lines + "\n\n", or empty when no group is found.
std::string prompt_group_section(std::span<const OcrBlock> blocks);

// Never fails. No task gives "Translate every input block id."; an empty task stays empty.
TranslationPrompt translation_prompt_parts(const AiConfig& config, std::string_view target_language,
                                           std::span<const OcrBlock> blocks,
                                           std::optional<std::string_view> task = std::nullopt);

}  // namespace pw
