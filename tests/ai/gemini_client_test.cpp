/*
 * Pins the Gemini client from building a request to reading the answer. The first group calls
 * helpers that need no server: URL, thinking budget, JSON bodies, error texts, transport check and
 * redaction. The second sends HTTP requests, mostly to a fake server that hands out queued replies
 * first and its default reply after them, which shows how failures are worded and which of them
 * are retried. The third gives reply JSON straight to the parser. Many expectations are exact
 * strings, so rewording a message in the client means changing it here as well.
 */
#include "ai/gemini_client.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_gemini_server.hpp"
#include "settings/app_settings.hpp"
#include "support/ai_config.hpp"

namespace pw {
namespace {

using fakes::FakeGeminiServer;
using fakes::GeminiReply;
using testing::gemini_test_config;
using testing::kSecretKey;
using namespace std::chrono_literals;

// Bad JSON marks the test as failed but does not stop it; the caller goes on with a default value,
// so look at this failure before later ones.
json::Value parsed(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(json::Value{});
}

std::vector<OcrBlock> two_blocks() {
  return {OcrBlock{.id = "b001", .text = "Hel lo"}, OcrBlock{.id = "b002", .text = "World"}};
}

TEST(GeminiRequest, MethodUrl) {
  // Any number of trailing slashes goes, and the model name is trimmed before it is put into the
  // path.
  EXPECT_EQ(gemini_generate_content_url("https://host/v1beta///", " m "),
            "https://host/v1beta/models/m:generateContent");
  // A trailing "openai" segment is cut off, so a base URL meant for the OpenAI-style endpoint
  // still reaches the native method.
  EXPECT_EQ(gemini_generate_content_url("https://host/v1beta/openai/", "gemini-x"),
            "https://host/v1beta/models/gemini-x:generateContent");
  // A base URL of blanks counts as unset and falls back to the default.
  EXPECT_EQ(gemini_generate_content_url("  ", "m"), std::string(DEFAULT_GEMINI_BASE_URL) + "/models/m:generateContent");
}

TEST(GeminiRequest, ThinkingBudget) {
  // "off" is a budget of 0 that gets sent, which differs from nullopt, where no budget is sent at
  // all.
  EXPECT_EQ(gemini_thinking_budget("gemini-2.5-flash", "off"), 0);
  // The model name is matched without regard to case and with its "Models/" prefix, while the
  // level must match exactly: "High" and " low" below give no budget.
  EXPECT_EQ(gemini_thinking_budget("Models/GEMINI-pro", "low"), 512);
  EXPECT_EQ(gemini_thinking_budget("gemini", "medium"), 2048);
  EXPECT_EQ(gemini_thinking_budget("gemini", "high"), 4096);
  EXPECT_EQ(gemini_thinking_budget("gemini", "High"), std::nullopt);
  EXPECT_EQ(gemini_thinking_budget("gemini", " low"), std::nullopt);
  EXPECT_EQ(gemini_thinking_budget("gemma-3", "high"), std::nullopt);
}

TEST(GeminiRequest, TextBodies) {
  AiConfig config = gemini_test_config("https://unused");
  config.thinking_level = "off";
  // Keys come out in alphabetical order, which is what makes comparing whole strings workable. The
  // user text keeps its leading space and newline.
  EXPECT_EQ(json::dump_compact(gemini_native_body(config, "sys", " user\n", true)),
            R"({"contents":[{"parts":[{"text":" user\n"}],"role":"user"}],)"
            R"("generationConfig":{"temperature":0.5,"thinkingConfig":{"thinkingBudget":0}},)"
            R"("systemInstruction":{"parts":[{"text":"sys"}]}})");
  // With the last argument false the thinkingConfig is left out although the level is still "off";
  // this is the form the retry without thinking needs. Empty texts still produce a part each.
  EXPECT_EQ(json::dump_compact(gemini_native_body(config, "", "", false)),
            R"({"contents":[{"parts":[{"text":""}],"role":"user"}],"generationConfig":{"temperature":0.5},)"
            R"("systemInstruction":{"parts":[{"text":""}]}})");
  config.model = "other-model";
  config.thinking_level = "high";
  config.temperature = 1.0;
  // Asking for thinking has no effect on a model that gets no budget: "other-model" with "high"
  // yields the temperature alone. The temperature 1.0 stays a decimal and is not shortened to 1.
  EXPECT_EQ(json::dump_compact(gemini_native_body(config, "s", "u", true)["generationConfig"]),
            R"({"temperature":1.0})");
}

TEST(GeminiRequest, VisionBody) {
  AiConfig config = gemini_test_config("https://unused");
  config.thinking_level = "low";
  config.temperature = 0.3;
  // The text part comes before the image part, the image data goes in unchanged, and "low" becomes
  // the budget 512.
  EXPECT_EQ(json::dump_compact(gemini_native_vision_body(config, "sys", "user", "image/png", "iVBOR==", true)),
            R"({"contents":[{"parts":[{"text":"user"},{"inlineData":{"data":"iVBOR==","mimeType":"image/png"}}],)"
            R"("role":"user"}],"generationConfig":{"temperature":0.3,"thinkingConfig":{"thinkingBudget":512}},)"
            R"("systemInstruction":{"parts":[{"text":"sys"}]}})");
}

TEST(GeminiRequest, ErrorTexts) {
  // The message is trimmed, and the status name inside the JSON goes in parentheses after the HTTP
  // code.
  EXPECT_EQ(format_gemini_native_error(
                400, R"({"error":{"code":400,"message":" Bad thinking budget ","status":"INVALID_ARGUMENT"}})"),
            "Google Gemini native returned HTTP 400 (INVALID_ARGUMENT): Bad thinking budget");
  // A body that is not JSON becomes the message itself, without its trailing newline, and the
  // status name becomes UNKNOWN.
  EXPECT_EQ(format_gemini_native_error(503, "Service Unavailable\n"),
            "Google Gemini native returned HTTP 503 (UNKNOWN): Service Unavailable");
  EXPECT_EQ(format_gemini_native_error(500, ""), "Google Gemini native returned HTTP 500 (UNKNOWN): ");
  // A message that is no string gives the whole body; a status that is no string gives UNKNOWN.
  EXPECT_EQ(format_gemini_native_error(429, R"({"error":{"message":5,"status":7}})"),
            R"(Google Gemini native returned HTTP 429 (UNKNOWN): {"error":{"message":5,"status":7}})");
  // Valid JSON that is not an object is treated like plain text.
  EXPECT_EQ(format_gemini_native_error(404, R"([1])"), "Google Gemini native returned HTTP 404 (UNKNOWN): [1]");
}

TEST(GeminiRequest, ThinkingConfigErrors) {
  // Each of these texts contains "thinking" in some mix of cases, and the last one shows that the
  // bare word is enough. The match is broad on purpose of the caller: a hit leads to one more
  // request without the thinking settings.
  for (const char* text :
       {"Bad thinking budget", "Unknown name \"ThinkingConfig\"", "thinking_config is invalid", "THINKINGBUDGET",
        "thinking_budget out of range", "thinking_level unsupported", "Invalid thinkingLevel",
        "Budget 0 is invalid. This model only works in thinking mode.",
        "Thinking is not enabled for models/gemini-2.0-flash", "thinking is not supported by this model",
        "Thinking level is not supported for this model", "thinking-config", "thinking"}) {
    EXPECT_TRUE(gemini_error_may_be_thinking_config(text)) << text;
  }
  // "think" is one step short of the word, so it must not match.
  for (const char* text : {"HTTP 500 (INTERNAL): boom", "think", ""}) {
    EXPECT_FALSE(gemini_error_may_be_thinking_config(text)) << text;
  }
}

TEST(GeminiRequest, PlainHttpOnlyToLoopback) {
  // Loopback covers the whole 127.x.x.x range, "localhost" in any case and the IPv6 address ::1.
  // Over https a remote host passes too.
  for (const char* url : {"http://127.0.0.1:9/v1beta", "http://127.200.1.1/x", "http://localhost:8080/v",
                          "http://LOCALHOST/v", "http://[::1]:9/v", "https://example.com/v1beta"}) {
    EXPECT_TRUE(check_gemini_url_transport(url).has_value()) << url;
  }
  for (const char* url : {"http://example.com/v1beta", "HTTP://example.com/v", "http://128.0.0.1/v",
                          "http://10.0.0.1/v", "http://[::2]/v"}) {
    auto status = check_gemini_url_transport(url);
    ASSERT_FALSE(status.has_value()) << url;
    EXPECT_NE(status.error().find("plain http"), std::string::npos);
  }
}

TEST(GeminiRequest, RedactsLongSecretsOnly) {
  // Each occurrence is replaced, not just the first.
  EXPECT_EQ(redact_secret("a SECRET-KEY-1 b SECRET-KEY-1", "SECRET-KEY-1"), "a [redacted] b [redacted]");
  // A very short key is left alone. Replacing "k" would turn "thinking" into "thin[redacted]ing",
  // and the check for thinking errors would no longer find its word.
  EXPECT_EQ(redact_secret("thinking", "k"), "thinking");
}

TEST(GeminiSend, PostsTheBodyWithTheKeyInAHeaderOnly) {
  FakeGeminiServer server;
  server.push(GeminiReply::json(200, {{"ok", true}}));
  // The extra slash and the padded model name run the URL cleanup through a real request; the
  // target below must come out without either.
  const AiConfig config = gemini_test_config(server.base_url() + "/", " gemini-x ");
  const json::Json body = gemini_native_body(config, "s", "u", true);
  auto reply = send_gemini_native_request(config, body);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_TRUE(reply->find("ok")->boolean());

  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  // The target ends right after the method name: there is no query string, and the key travels in
  // the header checked below.
  EXPECT_EQ(request.target, "/v1beta/models/gemini-x:generateContent");
  EXPECT_EQ(request.model, "gemini-x");
  EXPECT_EQ(request.api_key_header, kSecretKey);
  EXPECT_EQ(request.content_type, "application/json");
  EXPECT_EQ(request.body, json::dump_compact(body));
}

// One failing reply and the beginning of the error it must cause. A prefix is compared because the
// transport errors go on with details that are not pinned here.
struct SendFailure {
  const char* name;
  GeminiReply reply;
  std::string expected_start;
};

TEST(GeminiSend, FailureTextsNeverCarryTheKey) {
  // The cases cover errors sent by the server, a reply that echoes the key, HTML in place of JSON
  // with a good and a bad status, and connections that stall or break. An HTML page with status
  // 200 gets its own message, while with 502 its text becomes the error message.
  const SendFailure cases[] = {
      {"http error", GeminiReply::error(400, "Bad thinking budget", "INVALID_ARGUMENT"),
       "Google Gemini native returned HTTP 400 (INVALID_ARGUMENT): Bad thinking budget"},
      {"key echoed",
       GeminiReply::error(403, std::string("API key ") + kSecretKey + " is not valid", "PERMISSION_DENIED"),
       "Google Gemini native returned HTTP 403 (PERMISSION_DENIED): API key [redacted] is not valid"},
      {"html", GeminiReply::html(), "Google Gemini native returned HTTP 200 with a reply that is not JSON (text/html"},
      {"html error", GeminiReply::html(502), "Google Gemini native returned HTTP 502 (UNKNOWN): <!DOCTYPE html>"},
      {"stall", GeminiReply::stall_after_headers(),
       "Google Gemini native response read failed: error reading response body"},
      {"cut", GeminiReply::close_mid_body(), "Google Gemini native response read failed: error reading response body"},
      {"stall early", GeminiReply::stall_before_headers(),
       "Google Gemini native request failed: error sending request"},
  };
  for (const auto& c : cases) {
    FakeGeminiServer server;
    server.push(c.reply);
    // The 400 ms total ends the stalled cases quickly. It also has to leave no room for a second
    // attempt: a body cut short is normally retried, one bad reply is queued, and the server's
    // default reply would turn the retry into a success.
    auto reply = send_gemini_native_request(gemini_test_config(server.base_url()), json::Json::object(),
                                            {.connect = 2s, .total = 400ms});
    ASSERT_FALSE(reply.has_value()) << c.name;
    EXPECT_TRUE(reply.error().starts_with(c.expected_start)) << c.name << ": " << reply.error();
    EXPECT_EQ(reply.error().find(kSecretKey), std::string::npos) << c.name;
    // Looks for the key's usual query parameter as well, which would show up if the URL in an
    // error carried it.
    EXPECT_EQ(reply.error().find("key="), std::string::npos) << c.name;
  }
}

// Works on its own copy of the reply, so a temporary can be wrapped inline.
GeminiReply with_retry_after(GeminiReply reply, const std::string& value) {
  reply.headers.emplace_back("Retry-After", value);
  return reply;
}

TEST(GeminiSend, PassingFailuresAreRetriedWithinTheBudgetOthersAreFinal) {
  // Waits of 1 ms, one for each of the three retries, keep the test fast.
  const GeminiRetryDelays quick{1ms, 1ms, 1ms};
  const auto send = [&](FakeGeminiServer& server, HttpTimeouts timeouts = {}) {
    return send_gemini_native_request(gemini_test_config(server.base_url()), json::Json::object(), timeouts, quick);
  };
  {
    FakeGeminiServer server;
    // Three passing failures of different kinds, a 429, a 503 and a broken body, use up the three
    // retries. The fourth request finds the queue empty, gets the default reply and succeeds,
    // hence the count of 4.
    server.push(with_retry_after(GeminiReply::error(429, "Quota", "RESOURCE_EXHAUSTED"), "0"));
    server.push(GeminiReply::error(503, "Overloaded", "UNAVAILABLE"));
    server.push(GeminiReply::close_mid_body());
    EXPECT_TRUE(send(server).has_value());
    EXPECT_EQ(server.request_count(), 4u);
  }
  {
    FakeGeminiServer server;
    // Set as the default rather than queued, so the failure never runs out: one first request and
    // three retries make 4.
    server.set_default(GeminiReply::error(500, "Backend exploded", "INTERNAL"));
    EXPECT_EQ(send(server).error(), "Google Gemini native returned HTTP 500 (INTERNAL): Backend exploded");
    EXPECT_EQ(server.request_count(), 4u) << "three retries, then the last error";
  }
  {
    // A wait that would end past the request's total time is not started.
    FakeGeminiServer server;
    // The 30 s asked for by the server replace the 1 ms delay. As 30 s do not fit into the total
    // of 5 s, the 429 is returned at once, after a single request.
    server.push(with_retry_after(GeminiReply::error(429, "Slow down", "RESOURCE_EXHAUSTED"), "30"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(server, {.connect = 2s, .total = 5s}).error(),
              "Google Gemini native returned HTTP 429 (RESOURCE_EXHAUSTED): Slow down");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(server.request_count(), 1u);
  }
  // These statuses are final. A retry would reach the default reply and succeed, so both the error
  // and the count of 1 would give it away.
  for (int status : {400, 401, 403, 404}) {
    FakeGeminiServer server;
    server.push(GeminiReply::error(status, "Final", "FINAL"));
    EXPECT_EQ(send(server).error(), fmt::format("Google Gemini native returned HTTP {} (FINAL): Final", status));
    EXPECT_EQ(server.request_count(), 1u) << status;
  }
}

TEST(GeminiSend, RefusedPortNamesTheUrlAndItsCauses) {
  // Plain http is accepted here because the host is loopback, so the request gets as far as the
  // refused connection.
  const std::string base = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/v1beta";
  auto reply = send_gemini_native_request(gemini_test_config(base, "m"), json::Json::object());
  ASSERT_FALSE(reply.has_value());
  EXPECT_TRUE(reply.error().starts_with("Google Gemini native request failed: error sending request for url (" + base +
                                        "/models/m:generateContent); caused by: "))
      << reply.error();
  // 111 is the Linux number for a refused connection, which ties this line to that platform.
  EXPECT_TRUE(reply.error().ends_with("; caused by: Connection refused (os error 111)")) << reply.error();
}

TEST(GeminiSend, RefusesPlainHttpToAnotherHostBeforeSending) {
  // The .invalid domain is reserved and does not resolve. The text "use https" below shows that
  // the refusal comes from the transport check and not from a failed name lookup.
  auto reply = send_gemini_native_request(gemini_test_config("http://example.invalid/v1beta"), json::Json::object());
  ASSERT_FALSE(reply.has_value());
  EXPECT_NE(reply.error().find("http://example.invalid/v1beta/models/gemini-test-flash:generateContent"),
            std::string::npos);
  EXPECT_NE(reply.error().find("use https"), std::string::npos);
}

TEST(GeminiParse, JoinsTextPartsAndBuildsThePayload) {
  const auto blocks = std::vector<OcrBlock>{{.id = "b001", .text = " Hi "},
                                            {.id = "b002", .text = "World"},
                                            {.id = "b003", .text = "  "},
                                            {.id = "b004", .text = "left out"}};
  // The text parts are joined with nothing between them, so "b001: Hel" and "lo\nb002: World" give
  // "b001: Hello" and "b002: World". The image part and the part whose text is a number are
  // skipped.
  const auto reply = parsed(R"({"candidates":[{"content":{"parts":[{"text":"b001: Hel"},{"inlineData":{}},
      {"text":7},{"text":"lo\nb002: World"}]}}]})");
  auto result = parse_gemini_native_response(reply, gemini_test_config("x"), blocks);
  ASSERT_TRUE(result.has_value()) << result.error();
  const auto& translations = result->payload.translations;
  // Four blocks but two translations: b003 is blank and b004 got no answer, and neither makes the
  // parse fail. Spotting gaps is left to the caller.
  ASSERT_EQ(translations.size(), 2u);
  EXPECT_EQ(translations[0].id, "b001");
  // The source text comes from the OCR block with its spaces, not from the reply.
  EXPECT_EQ(translations[0].source_text, " Hi ");
  EXPECT_EQ(translations[0].translated_text, "Hello");
  EXPECT_EQ(translations[1].translated_text, "World");
  EXPECT_EQ(translations[1].needs_review, false);
  EXPECT_EQ(result->payload.page_summary, std::nullopt);
  EXPECT_EQ(result->token_usage.has_value(), false);
}

TEST(GeminiParse, LeavesThoughtPartsOutOfTheAnswer) {
  // Joined in, the thought would run straight into "b001: Hello" and spoil that line's id. A part
  // with "thought" set to false counts as answer text, and the finish reason STOP is accepted just
  // like an absent one.
  const auto reply = parsed(R"({"candidates":[{"content":{"parts":[
      {"text":"**Reading the page** I will translate b001 first.","thought":true},
      {"text":"b001: Hello\n","thought":false},{"text":"b002: World"}]},"finishReason":"STOP"}]})");
  auto result = parse_gemini_native_response(reply, gemini_test_config("x"), two_blocks());
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(result->payload.translations.size(), 2u);
  EXPECT_EQ(result->payload.translations[0].translated_text, "Hello");
}

TEST(GeminiParse, AnAnswerThatStoppedEarlyFailsEvenWithText) {
  for (const char* reason : {"MAX_TOKENS", "SAFETY", "RECITATION", "OTHER", "FINISH_REASON_UNSPECIFIED"}) {
    // "Wor" is a cut-off word, yet both lines parse. Without the check of the finish reason, the
    // truncated translation would pass as complete.
    const std::string reply =
        std::string(R"({"candidates":[{"content":{"parts":[{"text":"b001: Hello\nb002: Wor"}]},)") +
        R"("finishReason":")" + reason + R"("}]})";
    auto result = parse_gemini_native_response(parsed(reply), gemini_test_config("x"), two_blocks());
    ASSERT_FALSE(result.has_value()) << reason;
    EXPECT_EQ(result.error(), std::string("Google Gemini native response stopped early; finishReason: ") + reason);
  }
}

TEST(GeminiParse, RepliesWithoutText) {
  // Each reply is paired with the end of its error message. A finish reason that is absent or not
  // a string becomes "unknown", and a block reason is added when the prompt itself was blocked.
  // The MAX_TOKENS case has whitespace as its text and reports missing text, not an early stop, so
  // the test for text comes first.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"promptFeedback":{"blockReason":"PROHIBITED_CONTENT"}})", "unknown; blockReason: PROHIBITED_CONTENT"},
      {R"({"promptFeedback":{"blockReason":"SAFETY","safetyRatings":[]},"usageMetadata":{"promptTokenCount":8}})",
       "unknown; blockReason: SAFETY"},
      {R"({"candidates":[]})", "unknown"},
      {R"({"candidates":{}})", "unknown"},
      {R"({"candidates":[{"finishReason":"SAFETY","content":{"role":"model"}}]})", "SAFETY"},
      {R"({"candidates":[{"finishReason":"MAX_TOKENS","content":{"parts":[{"text":" \n "}]}}]})", "MAX_TOKENS"},
      {R"({"candidates":[{"finishReason":3,"content":{"parts":"b001: x"}}]})", "unknown"},
  };
  for (const auto& [reply, reason] : cases) {
    auto result = parse_gemini_native_response(parsed(reply), gemini_test_config("x"), two_blocks());
    ASSERT_FALSE(result.has_value()) << reply;
    EXPECT_EQ(result.error(),
              std::string("Google Gemini native response did not include text; finishReason: ") + reason);
  }
}

TEST(GeminiParse, RejectsBadCompactTextAndUnknownIds) {
  const auto config = gemini_test_config("x");
  // One malformed line rejects the whole reply, including the good line before it. Lines are
  // counted from 1, and the error quotes the full content.
  auto bad = parse_gemini_native_response(
      parsed(R"({"candidates":[{"content":{"parts":[{"text":"b001: a\nnonsense"}]}}]})"), config, two_blocks());
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(),
            "Google Gemini native compact response line 2 must use `id: translated text`; content: b001: a\nnonsense");

  // b003 exists but is blank, so an answer for it counts as unknown just like b999. The ids are
  // listed in sorted order, not in the order of the reply, and the good b001 does not save the
  // result.
  const std::vector<OcrBlock> blocks{{.id = "b001", .text = "a"}, {.id = "b003", .text = " "}};
  auto unknown = parse_gemini_native_response(
      parsed(R"({"candidates":[{"content":{"parts":[{"text":"b999: x\nb001: fine\nb003: y"}]}}]})"), config, blocks);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(),
            "Google Gemini native compact response returned unknown block ids not present in OCR: b003, b999");
}

TEST(GeminiParse, TokenUsageTakesOnlyNonNegativeIntegers) {
  // Each count is judged by itself: 120 and 30 are kept, while -4 and 12.5 become nullopt without
  // spoiling the others.
  const auto usage = gemini_token_usage(
      parsed(
          R"({"usageMetadata":{"promptTokenCount":120,"candidatesTokenCount":30,"thoughtsTokenCount":-4,"totalTokenCount":12.5}})"),
      "gemini-x");
  ASSERT_TRUE(usage.has_value());
  EXPECT_EQ(usage->provider, "gemini");
  EXPECT_EQ(usage->model, "gemini-x");
  EXPECT_EQ(usage->prompt_tokens, 120u);
  EXPECT_EQ(usage->completion_tokens, 30u);
  EXPECT_EQ(usage->thinking_tokens, std::nullopt);
  EXPECT_EQ(usage->total_tokens, std::nullopt);

  // A number written as a string is not converted.
  const auto thoughts =
      gemini_token_usage(parsed(R"({"usageMetadata":{"thoughtsTokenCount":8,"totalTokenCount":"9"}})"), "m");
  EXPECT_EQ(thoughts->thinking_tokens, 8u);
  EXPECT_EQ(thoughts->total_tokens, std::nullopt);

  // No usageMetadata at all gives no usage. A present but useless value, null or an array, gives a
  // record with the provider's model and empty counts.
  EXPECT_EQ(gemini_token_usage(parsed(R"({"candidates":[]})"), "m"), std::nullopt);
  for (const char* odd : {R"({"usageMetadata":null})", R"({"usageMetadata":[1]})"}) {
    const auto empty = gemini_token_usage(parsed(odd), "m");
    ASSERT_TRUE(empty.has_value()) << odd;
    EXPECT_EQ(empty->model, "m");
    EXPECT_FALSE(empty->prompt_tokens || empty->completion_tokens || empty->thinking_tokens || empty->total_tokens);
  }
}

}  // namespace
}  // namespace pw
