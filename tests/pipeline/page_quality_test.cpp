/*
 * Checks the per-page quality report in three steps: how it is built from OCR blocks and
 * translations, how it is written as JSON, and how stored settings become the configuration it
 * takes. The warning rules run through one table, where each row puts a source and a translation
 * under the same block id and compares the whole warning list. A separate test covers the counts
 * and the fields passed straight through. The file tests work in a temporary folder and compare
 * exact text, so a change in key order or number format shows up here.
 */
#include "pipeline/page_quality.hpp"

#include <gtest/gtest.h>

#include "app/app_context.hpp"
#include "core/files.hpp"
#include "settings/app_settings.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

OcrBlock ocr(std::string id, std::string text) { return OcrBlock{.id = std::move(id), .text = std::move(text)}; }

// With no source given, the report looks up the text to judge in the OCR block of the same id; a
// source given here is judged instead.
TranslationBlock translated(std::string id, std::string text, std::optional<double> confidence = std::nullopt,
                            bool needs_review = false, std::string source = "") {
  return TranslationBlock{.id = std::move(id),
                          .source_text = std::move(source),
                          .translated_text = std::move(text),
                          .confidence = confidence,
                          .needs_review = needs_review};
}

std::vector<std::string> warnings_for(const std::string& source, const TranslationBlock& block) {
  const AiConfig config{.source_language = "English"};
  // The OCR block borrows the translation's id, because the source is found by id.
  const std::vector<OcrBlock> blocks{ocr(block.id, source)};
  return build_quality_report(0, config, blocks, TranslationPayload{.translations = {block}}, true, std::nullopt)
      .warnings;
}

struct WarningCase {
  const char* what;
  std::string source;
  TranslationBlock block;
  std::vector<std::string> expected;
};

TEST(PageQualityTest, WarningsFollowTheirRules) {
  const std::string thai_two_words = "สวัส ดีครับ";  // 10 characters
  // Rows sit on both sides of each limit. "ก " plus 59 letters is 61 characters, one past the 60
  // allowed, while its Thai letter and two words would otherwise fit the transliteration rule. A
  // source is tiny up to 3 bytes once trimmed: " 猫 " counts as 3, "Heya" as 4. The last row has a
  // two-word source of 3 bytes and a translation of 4 + 22 = 26 characters, past the limit of 25,
  // so it meets every rule at once.
  const WarningCase cases[] = {
      {"two Latin words as two Thai words",
       "Hello there",
       translated("b1", thai_two_words),
       {"b1 may be transliterated instead of translated"}},
      {"one-word source", "Hello", translated("b1", thai_two_words), {}},
      {"fewer translated words than letter words", "Hello there friend", translated("b1", thai_two_words), {}},
      {"translation over 60 characters", "Hello there", translated("b1", "ก " + std::string(59, 'x')), {}},
      {"no Thai character", "Hello there", translated("b1", "Bonjour toi"), {}},
      {"three ASCII letters, 25 characters",
       "Hey",
       translated("b1", std::string(25, 'x')),
       {"b1 has a long translation from a tiny OCR block"}},
      {"four ASCII letters", "Heya", translated("b1", std::string(25, 'x')), {}},
      {"24 characters", "Hey", translated("b1", std::string(24, 'x')), {}},
      {"one CJK character is 3 bytes",
       " 猫 ",
       translated("b1", std::string(25, 'x')),
       {"b1 has a long translation from a tiny OCR block"}},
      {"two CJK characters are 6 bytes", "猫犬", translated("b1", std::string(25, 'x')), {}},
      {"low confidence with two decimals", "Hello", translated("b1", "Salut", 0.3), {"b1 has low confidence 0.30"}},
      {"0.449 is low and shown as 0.45", "Hello", translated("b1", "Salut", 0.449), {"b1 has low confidence 0.45"}},
      {"0.45 is not low", "Hello", translated("b1", "Salut", 0.45), {}},
      {"flagged but confident adds no warning", "Hello", translated("b1", "Salut", 0.9, true), {}},
      {"all three, in order",
       "A b",
       translated("b1", "ก ข " + std::string(22, 'x'), 0.1),
       {"b1 may be transliterated instead of translated", "b1 has a long translation from a tiny OCR block",
        "b1 has low confidence 0.10"}},
  };
  // Comparing whole lists also catches extra warnings and a wrong order; a failing row is named
  // and the rest still run.
  for (const auto& c : cases) EXPECT_EQ(warnings_for(c.source, c.block), c.expected) << c.what;
}

TEST(PageQualityTest, CountsBlocksAndReviews) {
  const AiConfig config{.source_language = "Japanese"};
  // The blank b002 is not counted, but both blocks with the repeated id b003 are, which gives a
  // total of 3.
  const std::vector<OcrBlock> blocks{ocr("b001", "Hi"), ocr("b002", " \n "), ocr("b003", "Yes"), ocr("b003", "Later")};
  const TranslationPayload payload{
      .page_summary = "A talk",
      .source_language_detected = "Japanese",
      .translations = {translated("b001", "Salut"),           // confidence absent: 1.0
                       translated("b003", "Oui", 0.2),        // low
                       translated("b009", "Non", 0.9, true),  // flagged; not an OCR id
                       translated("b010", std::string(30, 'x'), std::nullopt, false, "OK")}};
  const AiTokenUsage usage{.provider = "gemini", .model = "m", .prompt_tokens = 5};
  const PageQualityReport report = build_quality_report(4, config, blocks, payload, false, usage);
  EXPECT_EQ(report.page_index, 4u);
  EXPECT_EQ(report.source_language_setting, "Japanese");
  EXPECT_EQ(report.source_language_detected, "Japanese");
  EXPECT_EQ(report.page_summary, "A talk");
  EXPECT_EQ(report.total_blocks, 3u);
  // Counts the payload's entries, including b009, which matches no OCR block.
  EXPECT_EQ(report.translated_blocks, 4u);
  // b003 counts because 0.2 is low although it is not flagged; b009 counts because it is flagged
  // although 0.9 is high. An absent confidence adds nothing.
  EXPECT_EQ(report.needs_review_count, 2u);
  // b003's source is the later OCR block "Later"; b010 is judged by its own source "OK".
  EXPECT_EQ(report.warnings, (std::vector<std::string>{"b003 has low confidence 0.20",
                                                       "b010 has a long translation from a tiny OCR block"}));
  EXPECT_FALSE(report.complete);
  ASSERT_TRUE(report.token_usage);
  EXPECT_EQ(report.token_usage->prompt_tokens, 5u);

  // Blocks left without a translation lower no count of OCR blocks and raise no warning.
  const PageQualityReport empty = build_quality_report(0, config, blocks, TranslationPayload{}, true, std::nullopt);
  EXPECT_EQ(empty.total_blocks, 3u);
  EXPECT_EQ(empty.translated_blocks, 0u);
  EXPECT_EQ(empty.needs_review_count, 0u);
  EXPECT_TRUE(empty.warnings.empty());
}

class PageQualityFileTest : public testing::TempDirTest {};

TEST_F(PageQualityFileTest, WritesEveryKeyInOrderAndRecreatesItsFolder) {
  // The folder "gone" does not exist yet, so the write has to create it.
  const auto path = root / "gone" / "page_001.quality.json";
  // The fields left out here show how absence is written: optional ones as null, counts as 0, with
  // no key dropped.
  const PageQualityReport report{.page_index = 0,
                                 .source_language_setting = "English",
                                 .total_blocks = 2,
                                 .warnings = {"b1 has low confidence 0.10"},
                                 .complete = true};
  ASSERT_TRUE(write_quality_report(path, report));
  EXPECT_EQ(read_text_file(path).value(), R"({
  "page_index": 0,
  "source_language_setting": "English",
  "source_language_detected": null,
  "page_summary": null,
  "total_blocks": 2,
  "translated_blocks": 0,
  "needs_review_count": 0,
  "warnings": [
    "b1 has low confidence 0.10"
  ],
  "complete": true,
  "token_usage": null
})");
}

TEST_F(PageQualityFileTest, ConfigFromSettingsNeedsNoKey) {
  auto store = std::make_shared<MemoryCredentialStore>();
  // With the store unreachable, the settings must still load, so nothing on this path may require
  // the key.
  store->set_reachable(false);
  AppContext context;
  context.dirs.app_data_dir = root;
  context.credentials = store;
  // The values differ in how they are carried over: the code "ko" becomes the name "Korean", a
  // null base prompt becomes the default one, and the custom prompt keeps its outer spaces.
  ASSERT_TRUE(write_file(root / "settings.json",
                         R"({"source_language": "ko", "model": "gemini-x", "base_system_prompt": null,
                             "temperature": 0.7, "custom_system_prompt": " keep "})"));
  const auto settings = read_settings(context.settings());
  ASSERT_TRUE(settings) << settings.error();
  const std::optional<AiConfig> config = ai_config_from(*settings);
  EXPECT_EQ(config->api_key, "");
  EXPECT_EQ(config->source_language, "Korean");
  EXPECT_EQ(config->model, "gemini-x");
  EXPECT_EQ(config->system_prompt, DEFAULT_BASE_SYSTEM_PROMPT);
  EXPECT_EQ(config->custom_system_prompt, " keep ");
  EXPECT_EQ(config->temperature, 0.7);
}

}  // namespace
}  // namespace pw
