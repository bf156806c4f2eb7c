/*
 * Runs the whole translation of a page against a fake server: the prompt is built, sent, and the
 * reply parsed into a payload with token usage. The main concern is what happens after a failure.
 * A complaint about thinking settings leads to one further request without them, while the other
 * failures tried here end the call with an error that names the model. Since the fake answers with
 * a good translation once its queue is empty, an unwanted retry would show up as a success.
 */
#include "ai/translation_request.hpp"

#include <gtest/gtest.h>

#include "ai/translation_prompt.hpp"
#include "fakes/fake_gemini_server.hpp"
#include "support/ai_config.hpp"

namespace pw {
namespace {

using fakes::FakeGeminiServer;
using fakes::GeminiReply;
using testing::gemini_test_config;
using testing::kSecretKey;

// b002 is blank, so results are expected for b001 and b003 only.
const std::vector<OcrBlock> kBlocks{
    {.id = "b001", .text = "Hello", .bbox = {0, 0, 100, 20}},
    {.id = "b002", .text = "  ", .bbox = {0, 30, 100, 20}},
    {.id = "b003", .text = "World", .bbox = {0, 500, 100, 20}},
};

TEST(TranslationRequest, TranslatesThePageInOneRequest) {
  FakeGeminiServer server;
  const AiConfig config = gemini_test_config(server.base_url());
  auto result = request_translation_payload(config, "Thai", kBlocks);
  ASSERT_TRUE(result.has_value()) << result.error();

  ASSERT_EQ(server.request_count(), 1u);
  const auto request = server.requests()[0];
  // The expected body is rebuilt with the same helpers the other tests pin, so this checks how
  // they are put together and not their wording.
  const TranslationPrompt prompt = translation_prompt_parts(config, "Thai", kBlocks);
  EXPECT_EQ(request.body, json::dump_compact(gemini_native_body(config, prompt.system, prompt.user, true)));

  const auto& translations = result->payload.translations;
  ASSERT_EQ(translations.size(), 2u);
  // The fake's default reply repeats each source text behind the target language.
  EXPECT_EQ(translations[0].translated_text, "[Thai] Hello");
  EXPECT_EQ(translations[1].id, "b003");
  ASSERT_TRUE(result->token_usage.has_value());
  EXPECT_EQ(result->token_usage->provider, "gemini");
  EXPECT_EQ(result->token_usage->model, "gemini-test-flash");
  EXPECT_EQ(result->token_usage->total_tokens, 15u);
}

TEST(TranslationRequest, UntranslatedBlocksAreNotAFailure) {
  FakeGeminiServer server;
  // The server answers for b001 but leaves out b003. The call still succeeds with one translation,
  // so a caller who needs the full page has to compare ids itself.
  server.set_default(GeminiReply::echo(nullptr, {"b003"}));
  auto result = request_translation_payload(gemini_test_config(server.base_url()), "Thai", kBlocks, "Only b001.");
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(result->payload.translations.size(), 1u);
  EXPECT_NE(server.requests()[0].prompt_text().find("\nOnly b001.\n"), std::string::npos);
}

TEST(TranslationRequest, RetriesOnceWithoutThinking) {
  // Two wordings of the same refusal; the second never says that something is unsupported.
  const char* const thinking_errors[] = {"Unable to submit request because thinking budget is not supported",
                                         "Budget 0 is invalid. This model only works in thinking mode."};
  for (const char* message : thinking_errors) {
    FakeGeminiServer server;
    // One error is queued, so the second request gets the default reply and succeeds.
    server.push(GeminiReply::error(400, message, "INVALID_ARGUMENT"));
    auto result = request_translation_payload(gemini_test_config(server.base_url()), "Thai", kBlocks);
    ASSERT_TRUE(result.has_value()) << result.error();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u) << message;
    // The first attempt sends a budget of 0. The second drops the whole thinkingConfig instead of
    // trying another number, because the budget itself may be what the model rejects.
    EXPECT_EQ(requests[0].json["generationConfig"]["thinkingConfig"]["thinkingBudget"], 0);
    EXPECT_FALSE(requests[1].json["generationConfig"].contains("thinkingConfig"));
    // Contents and system instruction must be equal in both attempts, so the retry asks the very
    // same question.
    EXPECT_EQ(requests[0].json["contents"], requests[1].json["contents"]);
    EXPECT_EQ(requests[0].json["systemInstruction"], requests[1].json["systemInstruction"]);
  }
}

TEST(TranslationRequest, TheRetrysErrorIsTheOneReported) {
  FakeGeminiServer server;
  server.push(GeminiReply::error(400, "thinkingConfig is not supported", "INVALID_ARGUMENT"));
  // This error mentions thinking again and would qualify for another attempt. The count of 2 shows
  // that the fallback runs once, and the text shows that the second error replaces the first.
  server.push(GeminiReply::error(400, "thinking budget still wrong", "INVALID_ARGUMENT"));
  auto result = request_translation_payload(gemini_test_config(server.base_url(), "gemini-2.5-pro"), "Thai", kBlocks);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "Built-in model gemini-2.5-pro failed: Google Gemini native returned HTTP 400 (INVALID_ARGUMENT): "
            "thinking budget still wrong");
  EXPECT_EQ(server.request_count(), 2u);
}

TEST(TranslationRequest, OtherFailuresAreNotRetried) {
  // One failure comes from the HTTP status, the other three from parsing the reply. None of the
  // texts mentions thinking, so no second request may follow.
  const std::pair<GeminiReply, std::string> cases[] = {
      {GeminiReply::error(404, "models/m is not found", "NOT_FOUND"),
       "Google Gemini native returned HTTP 404 (NOT_FOUND): models/m is not found"},
      {GeminiReply::finished_without_parts("SAFETY"),
       "Google Gemini native response did not include text; finishReason: SAFETY"},
      {GeminiReply::blocked(),
       "Google Gemini native response did not include text; finishReason: unknown; blockReason: SAFETY"},
      {GeminiReply::text("b001: a\nb404: b"),
       "Google Gemini native compact response returned unknown block ids not present in OCR: b404"},
  };
  for (const auto& [reply, error] : cases) {
    FakeGeminiServer server;
    server.push(reply);
    auto result = request_translation_payload(gemini_test_config(server.base_url(), "m"), "Thai", kBlocks);
    ASSERT_FALSE(result.has_value()) << error;
    EXPECT_EQ(result.error(), "Built-in model m failed: " + error);
    EXPECT_EQ(server.request_count(), 1u) << error;
  }
}

TEST(TranslationRequest, EmptyPageStillAsksAndAnyIdIsUnknown) {
  FakeGeminiServer server;
  // With no blocks on the page no id can be valid, so the answer for b001 is rejected. The request
  // is sent all the same, with nothing after "Lines:".
  server.push(GeminiReply::text("b001: ghost"));
  auto result = request_translation_payload(gemini_test_config(server.base_url(), "m"), "Thai", {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "Built-in model m failed: Google Gemini native compact response returned unknown block ids not present in "
            "OCR: b001");
  EXPECT_TRUE(server.requests()[0].prompt_text().ends_with("Lines:\n"));
}

TEST(TranslationRequest, KeyStaysOutOfUrlsAndErrors) {
  FakeGeminiServer server;
  // The word "thinking" sends the call into its second attempt, so the key is checked on both
  // requests. Both replies echo the key, and the final error comes from the 401.
  server.push(GeminiReply::error(400, std::string("thinking budget for key ") + kSecretKey, "INVALID_ARGUMENT"));
  server.push(GeminiReply::error(401, std::string("bad key ") + kSecretKey, "UNAUTHENTICATED"));
  auto result = request_translation_payload(gemini_test_config(server.base_url()), "Thai", kBlocks);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().find(kSecretKey), std::string::npos) << result.error();
  for (const auto& request : server.requests()) {
    EXPECT_EQ(request.target.find(kSecretKey), std::string::npos);
    // No query string at all, which rules out the key in encoded form too.
    EXPECT_EQ(request.target.find('?'), std::string::npos);
    EXPECT_EQ(request.body.find(kSecretKey), std::string::npos);
    // The header is the one place where the key must arrive, and unredacted.
    EXPECT_EQ(request.api_key_header, kSecretKey);
  }
}

}  // namespace
}  // namespace pw
