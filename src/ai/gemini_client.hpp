// The client of the Gemini REST API (v1beta `models/{model}:generateContent`): the request
// bodies with their thinking budget, the request itself, its error texts, and the reply
// parser that turns the model's compact "id: text" answer into a translation payload with
// its token usage.
//
// One exchange: build the body with thinking asked for, send it; when the send fails and
// `gemini_error_may_be_thinking_config` holds for its text, build it again without thinking
// and send once more; parse the successful reply.
//
// The API key travels only in the `x-goog-api-key` header and is removed from every error
// text. A base URL with plain http is refused unless its host is a loopback address.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.hpp"
#include "core/json_record.hpp"
#include "core/json_value.hpp"
#include "core/result.hpp"
#include "records/ocr_records.hpp"
#include "records/token_usage.hpp"
#include "records/translation_payload.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// A parsed translation reply: one block for each non-empty OCR block the reply answered,
// in OCR order, and the reply's usage report when it had one.
struct AiTranslationResult {
  TranslationPayload payload;
  std::optional<AiTokenUsage> token_usage;
};

// The base URL normalised and without trailing "/", then "/models/{model}:generateContent"
// with the trimmed model; nothing is escaped.
std::string gemini_generate_content_url(std::string_view base_url, std::string_view model);

// Only models whose lowercased name contains "gemini" get a budget: "off" 0, "low" 512,
// "medium" 2048, "high" 4096; the level is compared exactly.
std::optional<int64_t> gemini_thinking_budget(std::string_view model, std::string_view level);

// {"contents":[{"parts":[{"text":user}],"role":"user"}],
//  "generationConfig":{"temperature":t[,"thinkingConfig":{"thinkingBudget":n}]},
//  "systemInstruction":{"parts":[{"text":system}]}}; keys in byte order, prompts unchanged.
json::Json gemini_native_body(const AiConfig& config, std::string_view system_prompt, std::string_view user_prompt,
                              bool with_thinking);

// The same with a second part {"inlineData":{"data":base64,"mimeType":mime}}.
json::Json gemini_native_vision_body(const AiConfig& config, std::string_view system_prompt,
                                     std::string_view user_prompt, std::string_view mime_type,
                                     std::string_view image_base64, bool with_thinking);

// The waits before the retries of a request that failed for a passing reason (HTTP 429, 500,
// 502, 503, 504, or a connection the server dropped), one per retry; a Retry-After header
// takes the place of its wait.
using GeminiRetryDelays = std::vector<std::chrono::milliseconds>;
inline const GeminiRetryDelays kGeminiRetryDelays{std::chrono::seconds(2), std::chrono::seconds(5),
                                                  std::chrono::seconds(10)};

// POSTs the body (compact JSON) with a fresh client and returns the 2xx reply as JSON. A
// failure that may pass is retried after the next delay while the wait ends within the total
// timeout, which covers every attempt; other failures (400, 401, 403, 404, ...) are final.
// Errors: "Google Gemini native request failed: ...", "Google Gemini native response read
// failed: ..." (each with its "; caused by: " chain), "Google Gemini native returned HTTP {}
// with a reply that is not JSON ({content type})", `format_gemini_native_error`, or the
// refusal of a plain-http base URL.
Result<json::Value> send_gemini_native_request(const AiConfig& config, const json::Json& body,
                                               const HttpTimeouts& timeouts = {},
                                               const GeminiRetryDelays& delays = kGeminiRetryDelays);

// One exchange with its fall-back: the body built with thinking is sent; when that fails and
// `gemini_error_may_be_thinking_config` holds for its text, the body built without thinking is
// sent once more, and that second outcome is the one that counts.
struct GeminiNativeExchange {
  Result<json::Value> reply;
  bool retried_without_thinking = false;
};
GeminiNativeExchange send_gemini_native_with_thinking_fallback(
    const AiConfig& config, const std::function<json::Json(bool with_thinking)>& build_body,
    const HttpTimeouts& timeouts = {});

// "Google Gemini native returned HTTP {status} ({error.status or UNKNOWN}): {message}", the
// message being `error.message` or else the whole body, trimmed.
std::string format_gemini_native_error(uint16_t status, std::string_view body);

// Whether a failure may come from the thinking settings, so the request is worth one retry
// without them.
bool gemini_error_may_be_thinking_config(std::string_view error_text);

// Joins the text parts of the first candidate (thought parts left out), parses them as compact
// translation text and checks the ids against the non-empty OCR blocks. Errors: "Google Gemini
// native response did not include text; finishReason: ..." (+ "; blockReason: ..." when the
// prompt was blocked), "Google Gemini native response stopped early; finishReason: ..." for
// any reason but STOP, the compact parser's text + "; content: " + the text,
// "Google Gemini native compact response returned unknown block ids not present in OCR: ...".
Result<AiTranslationResult> parse_gemini_native_response(const json::Value& reply, const AiConfig& config,
                                                         std::span<const OcrBlock> blocks);

// The usage report of a reply: none without `usageMetadata`; otherwise provider "gemini", the
// model, and each count that is a non-negative JSON integer.
std::optional<AiTokenUsage> gemini_token_usage(const json::Value& reply, std::string_view model);

// `text` with every occurrence of the secret replaced by "[redacted]". Secrets shorter than
// 8 bytes are left alone: no real API key is that short, and replacing them would garble
// ordinary words.
std::string redact_secret(std::string_view text, std::string_view secret);

// Refuses a URL whose scheme is http unless its host is 127.0.0.0/8, ::1 or localhost.
Status check_gemini_url_transport(std::string_view url);

}  // namespace pw
