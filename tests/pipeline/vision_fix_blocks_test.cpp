/*
 * Covers the steps of a vision fix that need no network: picking the selected OCR blocks, writing
 * the answers into the translation payload, and wording the prompt. The selection and replacement
 * functions return either a result or an error text, and the tests compare those texts in full.
 * Ids are matched character for character throughout, so spaces in an id matter.
 */
#include "pipeline/vision_fix_blocks.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/vision_fix_prompt.hpp"
#include "support/fixture_text.hpp"

namespace pw {
namespace {

OcrBlock ocr(std::string id, std::string text) {
  return OcrBlock{.id = std::move(id), .text = std::move(text), .confidence = 0.9};
}

// The confidence, review flag and notes set here differ from what a fix writes, so a block that
// was wrongly changed or wrongly left alone shows up.
TranslationBlock translated(std::string id, std::string text) {
  return TranslationBlock{.id = std::move(id),
                          .source_text = "src " + id,
                          .translated_text = std::move(text),
                          .confidence = 0.4,
                          .needs_review = true,
                          .notes = "old"};
}

// The id b002 is used twice on purpose, to show that selecting it yields both blocks.
const std::vector<OcrBlock> kPage = {ocr("b001", "One"), ocr("b002", "Two"), ocr("b003", "Three"), ocr("b002", "Dup")};

TEST(SelectedOcrBlocks, SelectsInOcrOrderOrNamesTheMissingIdsSorted) {
  struct Case {
    std::vector<std::string> ids;
    std::vector<std::string> texts;  // selected, in order
    std::string error;
  };
  // Results follow the page's order, not the order of the ids asked for. Missing ids are sorted as
  // plain text and repeated as often as they were given; \"b002 \" with its trailing space is
  // missing even though b002 exists.
  const Case cases[] = {
      {{"b003", "b001"}, {"One", "Three"}, ""},
      {{"b002"}, {"Two", "Dup"}, ""},  // an id two blocks share selects both
      {{"b010", "b002", "b004", "b002 "}, {}, "Selected OCR ids are not present on this page: b002 , b004, b010"},
      {{"b9", "b9", "b1"}, {}, "Selected OCR ids are not present on this page: b1, b9, b9"},
      {{}, {}, "No OCR blocks selected. Use Repair Page first if the text has no bbox."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ids));
    auto selected = selected_ocr_blocks(kPage, c.ids);
    if (!c.error.empty()) {
      ASSERT_FALSE(selected.has_value());
      EXPECT_EQ(selected.error(), c.error);
      continue;
    }
    ASSERT_TRUE(selected.has_value()) << selected.error();
    std::vector<std::string> texts;
    for (const OcrBlock& block : *selected) texts.push_back(block.text);
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(ReplaceSelectedTranslations, ChangesOnlyTheFixedBlocks) {
  TranslationPayload payload{
      .page_summary = "summary",
      .translations = {translated("b001", "uno"), translated("b002", "dos"), translated("b003", "tres")}};
  const std::vector<OcrBlock> selected = {ocr("b002", " Two\n"), ocr("b003", "Three")};
  // The answer is trimmed, from \"  deux \\n\" to \"deux\", while the source text is copied from
  // the OCR block with its spaces and newline.
  ASSERT_TRUE(replace_selected_translations(payload, selected, {{"b002", "  deux \n"}, {"b003", "trois"}}));

  EXPECT_EQ(payload.translations[0].translated_text, "uno");
  EXPECT_EQ(payload.translations[0].notes, "old");
  const TranslationBlock& fixed = payload.translations[1];
  EXPECT_EQ(fixed.translated_text, "deux");
  EXPECT_EQ(fixed.source_text, " Two\n");
  EXPECT_EQ(fixed.normalized_source_text, " Two\n");
  EXPECT_EQ(fixed.confidence, 1.0);
  EXPECT_EQ(fixed.needs_review, false);
  EXPECT_EQ(fixed.notes, "Updated by Vision Fix.");
  EXPECT_EQ(payload.translations[2].translated_text, "trois");
  EXPECT_EQ(payload.page_summary, "summary");
}

TEST(ReplaceSelectedTranslations, RefusesBlankTextsAndIdsWithoutATranslation) {
  TranslationPayload payload{.translations = {translated("b001", "uno")}};
  EXPECT_EQ(replace_selected_translations(payload, kPage, {{"b001", " \n "}}).error(),
            "Vision Fix returned an empty translation for b001");
  // Only answered ids are held against the payload: kPage also has b002 and b003 without a
  // translation, but the error names just b004 and b009, sorted although b009 was given first.
  EXPECT_EQ(replace_selected_translations(payload, kPage, {{"b001", "un"}, {"b009", "x"}, {"b004", "y"}}).error(),
            "Selected ids have no existing full translation to replace: b004, b009");
}

TEST(VisionFixPrompt, TextsWordForWord) {
  AiConfig config;
  config.system_prompt = "BASE PROMPT";
  config.source_language = "Japanese";
  config.custom_system_prompt = "never in the vision prompt";
  config.ocr_text_note = "nor this";
  const std::vector<OcrBlock> selected = {ocr(" b002 ", "  Hello,\nworld  "), ocr("b005", "Bang")};
  // The translations hold both \" b002 \" and \"b002\", so the expected text depends on which key
  // the lookup for the padded id takes.
  const TranslationPrompt prompt =
      vision_fix_prompt_parts(config, "Thai", selected, {{" b002 ", "  สวัสดี\nโลก "}, {"b002", "not this"}});

  EXPECT_EQ(prompt.system, testing::fixture_text("prompts/vision_fix_system.txt"));
  EXPECT_EQ(prompt.user, testing::fixture_text("prompts/vision_fix_user.txt"));
}

}  // namespace
}  // namespace pw
