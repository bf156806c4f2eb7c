/*
 * Builds Gemini generateContent requests, sends them and turns the JSON replies into translations.
 * A body from one of the builders goes through the exchange, which checks the URL, posts it and
 * repeats passing failures until the delays or the total time run out. The parser then takes the
 * reply tree and accepts only text that parses as compact lines with known block ids. Errors
 * travel as text: the API key is cut out of it before it leaves the sender, and the fallback
 * without thinking decides by searching it.
 */
#include "ai/gemini_client.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include <curl/curl.h>
#include <fmt/format.h>

#include "ai/translation_checks.hpp"
#include "core/text.hpp"
#include "core/url.hpp"
#include "records/compact_translation.hpp"
#include "settings/settings_normalizers.hpp"

namespace pw {
namespace {

using json::Json;
using json::Value;

constexpr std::string_view kCompactResponseLabel = "Google Gemini native compact response";

// Null or a value that is no object gives null, so nested lookups chain without a check at each
// level.
const Value* member(const Value* value, std::string_view key) {
  return value && value->is_object() ? value->find(key) : nullptr;
}

const Value* first_item(const Value* value) {
  return value && value->is_array() && !value->items().empty() ? &value->items().front() : nullptr;
}

// The result is a view and not a copy, so the tree it was read from must outlive its use.
std::optional<std::string_view> string_of(const Value* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->string();
}

// A count that is absent, negative, fractional or a string gives nullopt, which keeps "not
// reported" apart from a reported zero.
std::optional<uint64_t> count_of(const Value* usage, std::string_view key) {
  const Value* value = member(usage, key);
  if (!value || value->kind() != Value::Kind::UInt) return std::nullopt;
  return value->uint();
}

// The text parts of the candidate joined; parts marked as the model's thoughts are left out.
std::string answer_text(const Value* candidate) {
  const Value* parts = member(member(candidate, "content"), "parts");
  std::string text;
  if (!parts || !parts->is_array()) return text;
  for (const auto& part : parts->items()) {
    const Value* thought = member(&part, "thought");
    // Only a boolean true leaves the part out; a thought field of another type does not.
    if (thought && thought->kind() == Value::Kind::Bool && thought->boolean()) continue;
    if (auto piece = string_of(member(&part, "text"))) text += *piece;
  }
  return text;
}

Json text_part(std::string_view text) { return Json{{"text", json::text_json(text)}}; }

// Text and vision requests share this shape and differ only in their parts. Without a budget for
// the model and level the thinkingConfig key is absent altogether, which is not the same as
// sending a budget of 0.
Json body_with_parts(const AiConfig& config, std::string_view system_prompt, Json parts, bool with_thinking) {
  Json generation{{"temperature", config.temperature}};
  if (with_thinking) {
    if (auto budget = gemini_thinking_budget(config.model, config.thinking_level)) {
      generation["thinkingConfig"] = Json{{"thinkingBudget", *budget}};
    }
  }
  return Json{{"contents", Json::array({Json{{"parts", std::move(parts)}, {"role", "user"}}})},
              {"generationConfig", std::move(generation)},
              {"systemInstruction", Json{{"parts", Json::array({text_part(system_prompt)})}}}};
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// curl_url_get hands out strings allocated by libcurl, which must go back through curl_free.
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// The lowercased scheme and the host of an absolute URL; nullopt when it does not parse.
std::optional<std::pair<std::string, std::string>> scheme_and_host(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  // The flag lets schemes that libcurl cannot fetch parse too, so they are still split into scheme
  // and host.
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  // Ownership is taken before the null check, so that when only one of the two was found it is
  // still freed.
  std::unique_ptr<char, CurlTextDeleter> scheme_text(scheme), host_text(host);
  if (!scheme || !host) return std::nullopt;
  return std::pair{to_lower(scheme), std::string(host)};
}

// One request's outcome, and whether the same request may succeed a little later.
struct Attempt {
  Result<json::Value> reply;
  bool transient = false;
  std::optional<std::chrono::seconds> retry_after;
};

// Rate limiting and these server errors may pass by themselves. Other statuses, such as 400 or
// 403, would meet the same answer again and end the exchange at once.
bool is_transient_status(uint16_t status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

Attempt attempt(HttpClient& client, const HttpRequest& request) {
  auto response = client.send(request);
  if (!response) {
    const auto prefix = response.error().stage == HttpError::Stage::Send ? "Google Gemini native request failed"
                                                                         : "Google Gemini native response read failed";
    // Of the failures without a complete response, only a dropped connection counts as passing.
    return {fail(format_http_error(prefix, response.error())), response.error().connection_dropped};
  }
  if (response->status < 200 || response->status > 299) {
    // Retry-After may hold a date instead of a number of seconds, so it is measured against the
    // system clock, while the deadline of the exchange runs on the steady clock.
    const auto retry_after = response->retry_after
                                 ? retry_after_delay(*response->retry_after, std::chrono::system_clock::now())
                                 : std::nullopt;
    return {fail(format_gemini_native_error(response->status, response->body)), is_transient_status(response->status),
            retry_after};
  }
  auto parsed = json::parse(response->body);
  if (!parsed) {
    // The transient flag keeps its default of false, so a success status with an unreadable body
    // is not tried again.
    return {
        fail(fmt::format("Google Gemini native returned HTTP {} with a reply that is not JSON ({})", response->status,
                         response->content_type.empty() ? "no content type" : response->content_type))};
  }
  return {std::move(*parsed)};
}

std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

// Sends the request, and again after a wait when it failed for a passing reason, as long as
// the wait ends within the request's total time.
Result<json::Value> exchange(const AiConfig& config, const json::Json& body, const HttpTimeouts& timeouts,
                             const GeminiRetryDelays& delays) {
  const std::string url = gemini_generate_content_url(config.base_url, config.model);
  // Comes before the client and the request exist, so a refused URL never has the key sent to it.
  TRY(check_gemini_url_transport(url));
  auto client = TRY(http_client(timeouts));
  const HttpRequest request{.method = "POST",
                            .url = url,
                            .headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", config.api_key}},
                            .body = json::dump_compact(body)};
  // One deadline spans all attempts and the waits between them. With a total of 60 seconds, a
  // first attempt of 20 and a wait of 5, the second attempt is given 35.
  const auto deadline = std::chrono::steady_clock::now() + timeouts.total;
  for (std::size_t retry = 0;; ++retry) {
    client.set_total_timeout(time_left(deadline));
    Attempt done = attempt(client, request);
    // The counter is also the index of the next delay, so n delays allow at most n + 1 requests,
    // and an empty list allows one.
    if (done.reply || !done.transient || retry == delays.size()) return std::move(done.reply);
    // A wait named by the server replaces the listed delay, whether it is longer or shorter.
    const std::chrono::milliseconds wait = done.retry_after ? *done.retry_after : delays[retry];
    // A wait that would use up the remaining time is not begun: with 10 seconds left and 30 asked
    // for, the last error is returned at once.
    if (wait >= time_left(deadline)) return std::move(done.reply);
    std::this_thread::sleep_for(wait);
  }
}

}  // namespace

std::string gemini_generate_content_url(std::string_view base_url, std::string_view model) {
  // Slashes are stripped after normalizing, so the path gets a single one before "models" however
  // the base ends. The model is trimmed because it becomes part of the path.
  std::string base = normalize_gemini_base_url(base_url);
  while (base.ends_with('/')) base.pop_back();
  return fmt::format("{}/models/{}:generateContent", base, trim(model));
}

// Nullopt means that no thinking setting is sent, while 0 is sent and asks for none. The model
// name is matched in any case, but the level must be exact: "Low" gives nullopt.
std::optional<int64_t> gemini_thinking_budget(std::string_view model, std::string_view level) {
  if (to_lower(model).find("gemini") == std::string::npos) return std::nullopt;
  if (level == "off") return 0;
  if (level == "low") return 512;
  if (level == "medium") return 2048;
  if (level == "high") return 4096;
  return std::nullopt;
}

json::Json gemini_native_body(const AiConfig& config, std::string_view system_prompt, std::string_view user_prompt,
                              bool with_thinking) {
  return body_with_parts(config, system_prompt, Json::array({text_part(user_prompt)}), with_thinking);
}

json::Json gemini_native_vision_body(const AiConfig& config, std::string_view system_prompt,
                                     std::string_view user_prompt, std::string_view mime_type,
                                     std::string_view image_base64, bool with_thinking) {
  // The image must already be base64 text. It follows the prompt as a second part of the same user
  // message.
  Json image{{"inlineData", Json{{"data", json::text_json(image_base64)}, {"mimeType", json::text_json(mime_type)}}}};
  return body_with_parts(config, system_prompt, Json::array({text_part(user_prompt), std::move(image)}), with_thinking);
}

Status check_gemini_url_transport(std::string_view url) {
  const auto parts = scheme_and_host(url);
  // Only http to a host that is not loopback goes on to the error.
  if (!parts || parts->first != "http" || is_loopback_host(parts->second)) return ok();
  return fail(
      fmt::format("Google Gemini base URL {} uses plain http, which would send the API key unencrypted; use https "
                  "(plain http is allowed only for a loopback host)",
                  url_without_query(url)));
}

Result<json::Value> send_gemini_native_request(const AiConfig& config, const json::Json& body,
                                               const HttpTimeouts& timeouts, const GeminiRetryDelays& delays) {
  auto reply = exchange(config, body, timeouts, delays);
  // Done around the whole exchange, so it covers the messages of every step, including server text
  // quoted in them.
  if (!reply) return fail(redact_secret(reply.error(), config.api_key));
  return reply;
}

// A body without the API's error object is quoted whole: status 502 with the body "Bad gateway"
// ends in "HTTP 502 (UNKNOWN): Bad gateway". The parsed tree stays alive to the end because the
// message and status are views.
std::string format_gemini_native_error(uint16_t status, std::string_view body) {
  const auto parsed = json::parse_value(body);
  const Value* error = parsed ? member(&*parsed, "error") : nullptr;
  const auto message = string_of(member(error, "message"));
  const auto status_text = string_of(member(error, "status"));
  return fmt::format("Google Gemini native returned HTTP {} ({}): {}", status, status_text.value_or("UNKNOWN"),
                     trim(message.value_or(body)));
}

GeminiNativeExchange send_gemini_native_with_thinking_fallback(
    const AiConfig& config, const std::function<json::Json(bool with_thinking)>& build_body,
    const HttpTimeouts& timeouts) {
  // The body is built anew for each send. The second send starts its own deadline and retries, so
  // the call can take about twice the total time.
  GeminiNativeExchange exchange{.reply = send_gemini_native_request(config, build_body(true), timeouts)};
  if (!exchange.reply && gemini_error_may_be_thinking_config(exchange.reply.error())) {
    exchange.reply = send_gemini_native_request(config, build_body(false), timeouts);
    // Set whether or not the second send succeeded; the reply then holds the second outcome, and
    // the first error is gone.
    exchange.retried_without_thinking = true;
  }
  return exchange;
}

bool gemini_error_may_be_thinking_config(std::string_view error_text) {
  // The API words it many ways ("thinking_budget", "Thinking is not enabled for models/...",
  // "Thinking level is not supported for this model"), so any mention counts.
  return to_lower(error_text).find("thinking") != std::string::npos;
}

// Without usageMetadata there is no usage record at all; with it, a count that is missing leaves
// just its own field empty.
std::optional<AiTokenUsage> gemini_token_usage(const json::Value& reply, std::string_view model) {
  const Value* usage = member(&reply, "usageMetadata");
  if (!usage) return std::nullopt;
  return AiTokenUsage{.provider = std::string(provider_key(AiProvider::Gemini)),
                      .model = std::string(model),
                      .prompt_tokens = count_of(usage, "promptTokenCount"),
                      .completion_tokens = count_of(usage, "candidatesTokenCount"),
                      .thinking_tokens = count_of(usage, "thoughtsTokenCount"),
                      .total_tokens = count_of(usage, "totalTokenCount")};
}

Result<AiTranslationResult> parse_gemini_native_response(const json::Value& reply, const AiConfig& config,
                                                         std::span<const OcrBlock> blocks) {
  const Value* candidate = first_item(member(&reply, "candidates"));
  const std::string text = answer_text(candidate);
  const auto reason = string_of(member(candidate, "finishReason"));
  // Tested before the finish reason, since a blocked prompt can come back with no candidate. The
  // block reason then stands outside the candidates, in promptFeedback.
  if (is_blank(text)) {
    std::string error =
        fmt::format("Google Gemini native response did not include text; finishReason: {}", reason.value_or("unknown"));
    if (auto blocked = string_of(member(member(&reply, "promptFeedback"), "blockReason"))) {
      error += fmt::format("; blockReason: {}", *blocked);
    }
    return fail(std::move(error));
  }
  // A reply cut off by the token limit or a filter would save its last block truncated.
  if (reason && *reason != "STOP") {
    return fail(fmt::format("Google Gemini native response stopped early; finishReason: {}", *reason));
  }
  auto translations = parse_compact_translation_text(text, kCompactResponseLabel);
  if (!translations) return fail(fmt::format("{}; content: {}", translations.error(), text));
  // The ids must be compared before the translations are moved into the payload below.
  const auto extra = compact_extra_ids(blocks, *translations);
  if (!extra.empty()) {
    return fail(fmt::format("Google Gemini native compact response returned unknown block ids not present in OCR: {}",
                            fmt::join(extra, ", ")));
  }
  return AiTranslationResult{compact_translation_payload(blocks, std::move(*translations)),
                             gemini_token_usage(reply, config.model)};
}

std::string redact_secret(std::string_view text, std::string_view secret) {
  // A shorter secret leaves the text as it is. The guard also keeps the loop moving, because an
  // empty secret would match everywhere and never advance the position.
  if (secret.size() < 8) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (auto at = text.find(secret); at != std::string_view::npos; at = text.find(secret, from)) {
    // In "key=abcdefgh!" with the secret "abcdefgh" the match is at 4: "key=" and the marker are
    // appended, the search goes on from 12, and the "!" is added after the loop.
    out.append(text.substr(from, at - from)).append("[redacted]");
    from = at + secret.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace pw
