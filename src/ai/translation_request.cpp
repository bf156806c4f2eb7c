/*
 * Runs one translation exchange: prompts are built from the blocks asked for, sent through the
 * thinking fall-back, and the reply is parsed against the blocks whose ids are acceptable. The
 * first request and the retry share this path and differ in those two block lists and in the text
 * that fills the task slot. Failures of sending and of parsing both get the same prefix naming the
 * model.
 */
#include "ai/translation_request.hpp"

#include <fmt/format.h>

#include "ai/translation_prompt.hpp"

namespace pw {
namespace {

// Asks for `asked` and reads the answer against `known`.
Result<AiTranslationResult> request_gemini_native_translation(const AiConfig& config, std::string_view target_language,
                                                              std::span<const OcrBlock> asked,
                                                              std::span<const OcrBlock> known,
                                                              std::optional<std::string_view> task,
                                                              const HttpTimeouts& timeouts) {
  const TranslationPrompt prompt = translation_prompt_parts(config, target_language, asked, task);
  // The prompts are built once and captured by reference, so a second attempt without thinking
  // sends identical text.
  auto reply =
      send_gemini_native_with_thinking_fallback(
          config,
          [&](bool with_thinking) { return gemini_native_body(config, prompt.system, prompt.user, with_thinking); },
          timeouts)
          .reply;
  // A failed exchange returns here, before any parsing.
  return parse_gemini_native_response(TRY(std::move(reply)), config, known);
}

}  // namespace

Result<AiTranslationResult> request_translation_payload(const AiConfig& config, std::string_view target_language,
                                                        std::span<const OcrBlock> blocks,
                                                        std::optional<std::string_view> task,
                                                        const HttpTimeouts& timeouts) {
  return with_context(request_gemini_native_translation(config, target_language, blocks, blocks, task, timeouts),
                      "Built-in model {} failed", config.model);
}

// With b002 asked on a page of b001 to b003, an answer that also holds b001 is accepted, while
// b009 fails as unknown; checking against `asked` alone would reject b001 too.
Result<AiTranslationResult> request_translation_retry(const AiConfig& config, std::string_view target_language,
                                                      std::span<const OcrBlock> asked,
                                                      std::span<const OcrBlock> page_blocks, std::string_view note,
                                                      const HttpTimeouts& timeouts) {
  return with_context(request_gemini_native_translation(config, target_language, asked, page_blocks, note, timeouts),
                      "Built-in model {} failed", config.model);
}

}  // namespace pw
