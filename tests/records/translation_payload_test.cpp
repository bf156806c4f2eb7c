/*
 * Checks the JSON form of a page's translations, first on text in memory and then through files.
 * Reading tolerates unknown, reordered and absent optional keys, whereas writing puts out every
 * key in a fixed order. Error texts are compared in full, including their positions.
 */
#include "records/translation_payload.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using TranslationPayloadFile = testing::TempDirTest;

// Confidence arrives as the integer 1 and is written as 1.0. Absent optional members and an
// explicit null both end up as null in the output.
TEST(TranslationPayloadRecord, ReadsLenientlyAndWritesEveryKey) {
  const auto payload = json::read<TranslationPayload>(R"({"extra": 1, "translations": [
      {"translated_text": "t", "id": "b001", "source_text": "s", "needs_review": null, "confidence": 1}]})");
  ASSERT_TRUE(payload) << payload.error();
  EXPECT_EQ(payload->translations[0].confidence, 1.0);
  EXPECT_EQ(payload->translations[0].needs_review, std::nullopt);
  EXPECT_EQ(json::to_pretty(*payload), R"({
  "page_summary": null,
  "source_language_detected": null,
  "translations": [
    {
      "id": "b001",
      "source_text": "s",
      "normalized_source_text": null,
      "translated_text": "t",
      "confidence": 1.0,
      "needs_review": null,
      "notes": null
    }
  ]
})");
}

TEST(TranslationPayloadRecord, ErrorTexts) {
  // Columns count from 1 and point at the last character read. A missing field is noticed at the
  // closing brace of its object, so {} gives column 2. A duplicate is noticed at the end of the
  // second key, and the wrong item 7 sits at column 19.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing field `translations` at line 1 column 2"},
      {R"({"translations": [{"id": "b1", "source_text": "s"}]})",
       "missing field `translated_text` at line 1 column 50"},
      {R"({"translations": [], "translations": []})", "duplicate field `translations` at line 1 column 35"},
      {R"("text")", "invalid type: string \"text\", expected struct TranslationPayload at line 1 column 6"},
      {R"({"translations": [7]})", "invalid type: integer `7`, expected struct TranslationBlock at line 1 column 19"},
      {R"({"translations": [{"id": "b1", "source_text": "s", "translated_text": "t", "needs_review": "yes"}]})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 96"},
  };
  for (const auto& [text, error] : cases) {
    const auto payload = json::read<TranslationPayload>(text);
    ASSERT_FALSE(payload) << text;
    EXPECT_EQ(payload.error(), error) << text;
  }
}

TEST_F(TranslationPayloadFile, WritesAndReadsBack) {
  TranslationPayload payload;
  payload.page_summary = "A page";
  // The values are positional: id, source, normalized source, translation, confidence, review
  // flag, notes. Neighbouring members are strings, so a changed order could still compile.
  payload.translations.push_back({"b001", "s", "n", "t", 0.75, false, "note"});
  // The folder is not there yet; the write creates it.
  const fs::path path = root / "08aaf6" / "page_001.json";
  ASSERT_TRUE(write_translation_payload(path, payload));
  const auto back = read_translation_payload(path);
  ASSERT_TRUE(back) << back.error();
  // Comparing the compact JSON of both payloads covers all written members at once.
  EXPECT_EQ(json::to_compact(*back), json::to_compact(payload));
  // The file ends with the closing brace, without a newline after it.
  EXPECT_EQ(read_text_file(path)->back(), '}');
}

TEST_F(TranslationPayloadFile, ReadErrorsHaveNoPrefix) {
  EXPECT_EQ(read_translation_payload(root / "none.json").error(), "No such file or directory (os error 2)");
  // The byte 0xff cannot occur in UTF-8. The encoding is checked before the JSON, so this is
  // reported instead of a syntax error.
  ASSERT_TRUE(write_file(root / "bad.json", "{\"translations\": [\xff]}"));
  EXPECT_EQ(read_translation_payload(root / "bad.json").error(), "stream did not contain valid UTF-8");
  ASSERT_TRUE(write_file(root / "cut.json", "{\"translations\": ["));
  // The text is 18 characters long, so the position is its last character.
  EXPECT_EQ(read_translation_payload(root / "cut.json").error(), "EOF while parsing a value at line 1 column 18");
}

}  // namespace
}  // namespace pw
