/*
 * Checks how translations returned by a model are matched with the OCR blocks of a page. One path
 * sorts returned blocks into valid, missing and unknown; the other works on a map from id to text,
 * turning it into a payload or rebuilding it from one. Both share one rule: a block with blank OCR
 * text expects no answer, so an answer for it counts as unknown or extra.
 */
#include "ai/translation_checks.hpp"

#include <gtest/gtest.h>

namespace pw {
namespace {

OcrBlock ocr(std::string id, std::string text) { return OcrBlock{std::move(id), std::move(text), 0.9, {}}; }
// The default source is not blank, so the fill from the OCR text stays out of tests that are not
// about it.
TranslationBlock translated(std::string id, std::string text, std::string source = "src") {
  TranslationBlock block;
  block.id = std::move(id);
  block.source_text = std::move(source);
  block.translated_text = std::move(text);
  return block;
}
std::vector<std::string> ids(const std::vector<TranslationBlock>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) out.push_back(b.id);
  return out;
}
using Ids = std::vector<std::string>;

// The blank b003 is there to be treated as if it were not on the page.
const std::vector<OcrBlock> kPage{ocr("b001", "A"), ocr("b002", "B"), ocr("b003", "  ")};

TEST(ValidatedTranslations, SortsReturnedBlocksIntoValidMissingUnknown) {
  // b002 is valid. b001 came back empty, so it is missing. b003 is blank on the page and b009 is
  // not on it, so both are unknown, sorted and with the repeated b009 listed once.
  const auto result =
      validated_translations(kPage, {translated("b002", "x"), translated("b009", "y"), translated("b009", "z"),
                                     translated("b003", "w"), translated("b001", "")});
  EXPECT_EQ(ids(result.valid), Ids{"b002"});
  EXPECT_EQ(result.missing, Ids{"b001"});
  EXPECT_EQ(result.unknown, (Ids{"b003", "b009"}));
}

TEST(ValidatedTranslations, LaterAnswersReplaceEarlierOnesButBlanksDoNot) {
  // For b002, "second" replaces "first" and the blank third answer is ignored. Ids are
  // case-sensitive, so B001 is unknown, while b777 is not reported because its text is blank.
  const auto result = validated_translations(
      kPage, {translated("b002", "first"), translated("b001", "one"), translated("b002", "second"),
              translated("b002", "  "), translated("B001", "case counts"), translated("b777", " ")});
  ASSERT_EQ(ids(result.valid), (Ids{"b001", "b002"}));  // OCR order
  EXPECT_EQ(result.valid[1].translated_text, "second");
  EXPECT_TRUE(result.missing.empty());
  EXPECT_EQ(result.unknown, Ids{"B001"});
}

TEST(ValidatedTranslations, BlankSourceTextIsFilledFromTheOcrText) {
  const std::vector<OcrBlock> page{ocr("b001", "  raw text\n")};
  TranslationBlock block = translated("b001", "t", " ");
  block.notes = "kept";
  block.needs_review = true;
  const auto result = validated_translations(page, {block});
  ASSERT_EQ(result.valid.size(), 1u);
  // The OCR text is copied as it stands, spaces and newline included.
  EXPECT_EQ(result.valid[0].source_text, "  raw text\n");
  EXPECT_EQ(result.valid[0].notes, "kept");
  EXPECT_EQ(result.valid[0].needs_review, true);
  EXPECT_EQ(validated_translations(page, {translated("b001", "t", "given")}).valid[0].source_text, "given");
}

TEST(CompactChecks, ExtraIdsAndPayload) {
  const CompactTranslations map{{"b002", "two"}, {"b001", "one"}, {"b003", "blank block"}, {"a0", "stray"}};
  // b003 is extra because its block is blank, a0 because no block has that id.
  EXPECT_EQ(compact_extra_ids(kPage, map), (Ids{"a0", "b003"}));

  const TranslationPayload payload = compact_translation_payload(kPage, map);
  // Extra ids are dropped without an error, so callers who care must ask for them separately. The
  // fixed confidence and review values are filled in here, not taken from a model.
  EXPECT_EQ(
      json::to_compact(payload),
      R"({"page_summary":null,"source_language_detected":null,"translations":[)"
      R"({"id":"b001","source_text":"A","normalized_source_text":"A","translated_text":"one","confidence":1.0,"needs_review":false,"notes":""},)"
      R"({"id":"b002","source_text":"B","normalized_source_text":"B","translated_text":"two","confidence":1.0,"needs_review":false,"notes":""}]})");
}

TEST(CompactChecks, TranslationsById) {
  TranslationPayload payload;
  payload.translations = {translated("b001", "one"), translated("b002", "two"), translated("b002", "deux")};
  // The later of two answers for b002 wins, and the blank b003 is not demanded.
  EXPECT_EQ(compact_translations_by_id(kPage, payload).value(),
            (CompactTranslations{{"b001", "one"}, {"b002", "deux"}}));

  payload.translations = {translated("b009", "x"), translated("b003", "y")};
  // b001 and b002 are missing here too, yet the error names the unknown ids: that check comes
  // first.
  EXPECT_EQ(compact_translations_by_id(kPage, payload).error(), "Vision Fix returned unknown OCR ids: b003, b009");
  payload.translations = {translated("b002", "two")};
  EXPECT_EQ(compact_translations_by_id(kPage, payload).error(), "Vision Fix did not return all selected OCR ids: b001");
  payload.translations = {};
  EXPECT_EQ(compact_translations_by_id(kPage, payload).error(),
            "Vision Fix did not return all selected OCR ids: b001, b002");
}

}  // namespace
}  // namespace pw
