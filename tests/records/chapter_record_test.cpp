/*
 * Checks how chapter records are read from and written to JSON, and the helpers that work on them.
 * Reading is strict about types, duplicates and missing fields and gives the position of an error,
 * but it skips unknown keys. Most cases build their JSON from kChapterHead, and comparisons are
 * often made on the written text, which covers every key at once. The later tests cover merging
 * token counts and page lists that share pages between copies.
 */
#include "records/chapter_record.hpp"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Ends inside the open pages array, so whoever uses it must add the pages and close both the array
// and the object.
constexpr const char* kChapterHead =
    R"({"chapter_id":"c1","source_url":"u","title":"T","page_count":1,"current_page":0,"status":"x",)"
    R"("created_at":"a","updated_at":"b","pages":[)";

std::string chapter_with_page(const std::string& page) { return kChapterHead + page + "]}"; }

TEST(ChapterRecord, MinimalPageReadsWithDefaultsAndWritesAllKeys) {
  auto chapter =
      json::read<ChapterMeta>(chapter_with_page(R"({"index":0,"original_path":"/p.png","status":"pending"})"));
  ASSERT_TRUE(chapter) << chapter.error();
  const MangaPage& page = chapter->pages.at(0);
  // Optional fields missing from the input read as empty, and below they are written as null
  // instead of being left out.
  EXPECT_FALSE(page.translated_path || page.review_count || page.token_usage || page.error);
  EXPECT_FALSE(page.manual_translation_missing);
  EXPECT_EQ(json::to_compact(page),
            R"({"index":0,"original_path":"/p.png","translated_path":null,"ocr_path":null,"translation_path":null,)"
            R"("quality_path":null,"bbox_debug_path":null,"review_count":null,"warning_count":null,"token_usage":null,)"
            R"("status":"pending","error":null,"manual_translation_missing":false})");
}

TEST(ChapterRecord, RefusesWhatTheRulesForbid) {
  struct Case {
    std::string text;
    std::string error_start;
  };
  // Has no closing brace, so that a case can append one more field and close the object itself.
  const std::string page = R"({"index":0,"original_path":"/p","status":"pending")";
  // The number 18446744073709551616 is 2^64, one too large for 64 bits, and is therefore reported
  // as floating point. The second original_path is null, yet the error is the duplicate: the
  // repeated key is noticed before its value is looked at.
  const Case cases[] = {
      {chapter_with_page(page + R"(,"manual_translation_missing":null})"), "invalid type: null, expected a boolean"},
      {chapter_with_page(R"({"index":0,"original_path":"/p","status":"Rendered"})"),
       "unknown variant `Rendered`, expected one of `pending`, `downloaded`, `ocr_done`, `translated`, `rendered`, "
       "`failed`"},
      {chapter_with_page(page + R"(,"review_count":-1})"), "invalid value: integer `-1`, expected u64"},
      {chapter_with_page(page + R"(,"review_count":2.5})"), "invalid type: floating point `2.5`, expected u64"},
      {chapter_with_page(page + R"(,"review_count":18446744073709551616})"), "invalid type: floating point"},
      {chapter_with_page(page + R"(,"index":1})"), "duplicate field `index`"},
      {chapter_with_page(R"({"index":0,"status":"pending"})"), "missing field `original_path`"},
      {chapter_with_page(page + R"(,"original_path":null})"), "duplicate field `original_path`"},
      {chapter_with_page(R"({"index":0,"original_path":null,"status":"pending"})"),
       "invalid type: null, expected a string"},
      {std::string(kChapterHead) + "],\"token_usage\":{\"provider\":\"gemini\"}}", "missing field `model`"},
  };
  for (const auto& c : cases) {
    auto r = json::read<ChapterMeta>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(r.error().starts_with(c.error_start)) << r.error();
    EXPECT_NE(r.error().find(" at line 1 column "), std::string::npos) << r.error();
  }
}

TEST(ChapterRecord, ErrorPositionCountsLinesAndColumns) {
  auto r = json::read<ChapterMeta>("{\n  \"chapter_id\": \"c\",\n  \"chapter_id\": \"d\"\n}");
  ASSERT_FALSE(r);
  // Column 14 is the closing quote of the repeated key: two spaces plus the 12 characters of the
  // quoted name.
  EXPECT_EQ(r.error(), "duplicate field `chapter_id` at line 3 column 14");
}

TEST(ChapterRecord, NullTokenUsageAndUnknownKeys) {
  auto r = json::read<ChapterMeta>(std::string(kChapterHead) +
                                   R"({"index":0,"original_path":"/p","status":"rendered","extra":{"a":[1]}}],)"
                                   R"("token_usage":null,"later":1})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(r->token_usage);
  const std::string written = json::to_pretty(*r);
  // Unknown keys, one in the page and one in the chapter, are accepted but not kept, so writing
  // the record back drops them.
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(written.find("later"), std::string::npos);
}

TEST(ChapterRecord, CompactAndPrettyReadBackTheSame) {
  // The title holds a UTF-8 dash and quotation marks, so the round trip also exercises escaping.
  // Some optional values are left empty to cover null as well.
  ChapterMeta chapter{"id",
                      "https://x",
                      "Title \xE2\x80\x94 \"q\"",
                      "Manga",
                      std::nullopt,
                      2,
                      1,
                      "processing",
                      "2026-01-01T00:00:00+00:00",
                      "2026-01-01T00:00:00.250+00:00",
                      {},
                      std::nullopt};
  chapter.pages.push_back(upload_page(0, "/a/page_001.png"));
  MangaPage second = upload_page(1, "/a/page_002.webp");
  second.token_usage = AiTokenUsage{"gemini", "m", 1, std::nullopt, 3, 4};
  second.review_count = 7;
  chapter.pages.push_back(second);
  chapter.token_usage = second.token_usage;

  auto from_compact = json::read<ChapterMeta>(json::to_compact(chapter));
  auto from_pretty = json::read<ChapterMeta>(json::to_pretty(chapter));
  ASSERT_TRUE(from_compact && from_pretty);
  EXPECT_EQ(json::to_compact(*from_compact), json::to_compact(chapter));
  EXPECT_EQ(json::to_compact(*from_pretty), json::to_compact(chapter));

  chapter.pages.clear();
  const std::string pretty = json::to_pretty(chapter);
  EXPECT_NE(pretty.find("\"pages\": [],"), std::string::npos);
  EXPECT_NE(pretty.find("\n  \"chapter_id\": \"id\",\n"), std::string::npos);
  // The text ends without a line break; a caller that wants one has to add it.
  EXPECT_NE(pretty.back(), '\n');
}

TEST(ChapterRecord, UploadPageAndMerge) {
  // The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, the bytes EF BF BD, so the
  // stored path is valid text but no longer names the same file.
  const MangaPage page = upload_page(4, std::string("/x/\xff.png"));
  EXPECT_EQ(page.index, 4u);
  EXPECT_EQ(page.status, PageStatus::Downloaded);
  EXPECT_EQ(page.original_path, "/x/\xEF\xBF\xBD.png");

  // Counts in both add up, saturating; a count in one alone is kept; one in neither stays absent.
  auto merged = merge_token_usage(AiTokenUsage{"P", "M", 10, UINT64_MAX - 1, 3, std::nullopt},
                                  AiTokenUsage{"Q", "N", 5, 5, std::nullopt, 7});
  ASSERT_TRUE(merged);
  // Provider and model come from the first usage when both are present.
  EXPECT_EQ(merged->provider, "P");
  EXPECT_EQ(merged->model, "M");
  EXPECT_EQ(merged->prompt_tokens, 15u);
  // UINT64_MAX - 1 + 5 would wrap round to 3; the sum stops at the maximum instead.
  EXPECT_EQ(merged->completion_tokens, UINT64_MAX);
  EXPECT_EQ(merged->thinking_tokens, 3u);
  EXPECT_EQ(merged->total_tokens, 7u);
  EXPECT_FALSE(merge_token_usage(AiTokenUsage{"P", "M"}, AiTokenUsage{"Q", "N"})->prompt_tokens);
  EXPECT_FALSE(merge_token_usage(std::nullopt, std::nullopt));
  // With one side absent the other is taken as it is; with both absent, as above, there is no
  // result.
  EXPECT_EQ(merge_token_usage(std::nullopt, AiTokenUsage{"Q", "N"})->provider, "Q");
}

// A copy of a page list shares its pages until one is changed: the change is the copy's alone,
// and the pages not changed stay the same pages.
TEST(ChapterRecord, APageListCopiesAPageOnlyWhenItChanges) {
  PageList pages{MangaPage{.index = 0}, MangaPage{.index = 1}};
  const PageList copy = pages;
  EXPECT_EQ(copy.shared(1).get(), pages.shared(1).get());
  // Writing through the non-const list gives it its own page 1, while the copy keeps the old one.
  // Page 0 is still the same object in both lists.
  pages[1].error = "changed";
  EXPECT_EQ(copy[1].error, std::nullopt);
  EXPECT_EQ(pages[1].error, "changed");
  EXPECT_EQ(copy.shared(0).get(), pages.shared(0).get());
  EXPECT_NE(copy, pages);
  pages[1].error.reset();
  // The two lists now hold separate objects for page 1 with the same values, so equality must
  // compare contents and not just pointers.
  EXPECT_EQ(copy, pages) << "equal pages are equal, shared or not";
  EXPECT_EQ(json::to_compact(json::read<PageList>(json::to_compact(pages)).value()), json::to_compact(pages));
}

}  // namespace
}  // namespace pw
