/*
 * Checks how a chapter's record in chapter.json is saved, read and kept in step with the files
 * around it. A refresh looks at the folder and fills in each page's paths, missing-translation
 * flag, review counts and token usage, so the disk overrides stale text in the record. Reports,
 * pages and written text are kept between calls to save work, and many tests change a file right
 * after a read or save to show that nothing outdated is returned. Saving one page must give the
 * same bytes as saving the whole chapter.
 */
#include "library/chapter_store.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/quality_report_cache.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

// Each test gets a chapter folder with its current subfolders already created. Tests of the older
// layouts must remove some of these first, since a current folder hides an old one.
class ChapterStore : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because root is used on the next line.
    TempDirTest::SetUp();
    dir = root / "chapter";
    ASSERT_TRUE(create_chapter_dirs(dir));
  }

  ChapterMeta chapter(std::size_t pages, std::string status = "processing") {
    // The values follow the field order of ChapterMeta, so a field added in the middle of the
    // struct has to be added here too.
    ChapterMeta c{"c",  "src", "T", std::nullopt, std::nullopt, pages, 0, std::move(status),
                  "t0", "t1",  {},  std::nullopt};
    // The stored image paths point to files that do not exist. A test that expects one of them
    // back is testing the fallback.
    for (std::size_t i = 0; i < pages; ++i) c.pages.push_back(upload_page(i, "/stored/" + page_stem(i) + ".gif"));
    return c;
  }
  // Mostly used for files whose mere presence matters, which is why the default content is not
  // valid JSON.
  void touch(const fs::path& p, std::string_view content = "x") {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(write_file(p, content));
  }
  void quality(uint64_t index, std::string_view json) { touch(quality_path(dir, index), json); }

  fs::path dir;
};

TEST_F(ChapterStore, MissingFileGivesTheOsText) {
  fs::remove_all(dir);
  auto r = read_chapter(dir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
}

TEST_F(ChapterStore, NonUtf8FileAndBadJsonAreErrors) {
  touch(dir / "chapter.json", "{\"chapter_id\":\"\xff\"}");
  EXPECT_EQ(read_chapter(dir).error(), "stream did not contain valid UTF-8");
  touch(dir / "chapter.json", "{");
  // A single opening brace is the whole file, so the error is at column 1.
  EXPECT_EQ(read_chapter(dir).error(), "EOF while parsing an object at line 1 column 1");
}

TEST_F(ChapterStore, SourceImageOrderAndStoredFallback) {
  touch(dir / "a1340c" / "page_001.png");
  touch(dir / "a1340c" / "page_001.jpg");
  touch(dir / "a1340c" / "page_002.webp");
  touch(dir / "a1340c" / "page_002.jpeg");
  touch(dir / "a1340c" / "page_003.gif");
  auto c = chapter(3);
  normalize_chapter_file_paths(dir, c.pages);
  // With several images for a page, jpg is preferred to png and jpeg to webp, whatever order they
  // were created in.
  EXPECT_EQ(c.pages[0].original_path, (dir / "a1340c" / "page_001.jpg").string());
  EXPECT_EQ(c.pages[1].original_path, (dir / "a1340c" / "page_002.jpeg").string());
  // A gif in the folder is not picked up, so the path in the record stays as it was.
  EXPECT_EQ(c.pages[2].original_path, "/stored/page_003.gif");
}

TEST_F(ChapterStore, LegacySourceFolder) {
  // SetUp() created the current folder, and while it exists the old one is not used.
  fs::remove_all(dir / "a1340c");
  touch(dir / "original" / "page_001.png");
  auto c = chapter(1);
  normalize_chapter_file_paths(dir, c.pages);
  EXPECT_EQ(c.pages[0].original_path, (dir / "original" / "page_001.png").string());
}

// The legacy folders are looked in only where the current ones hold nothing.
TEST_F(ChapterStore, LegacyOcrAndTranslationFolders) {
  fs::remove_all(dir / "26acc7");
  touch(dir / "ocr" / "page_001.json");
  touch(dir / "translations" / "page_001.json");
  touch(dir / "translations" / "page_002.json");
  // Page 2 now has a translation in both places, and the current one has to win.
  touch(translation_full_write_path(dir, 1));
  auto c = chapter(3, "manual_ready");
  refresh_chapter(dir, c);
  EXPECT_EQ(c.pages[0].ocr_path, (dir / "ocr" / "page_001.json").string());
  EXPECT_EQ(c.pages[0].translation_path, (dir / "translations" / "page_001.json").string());
  EXPECT_EQ(c.pages[1].translation_path, (dir / "08aaf6" / "page_002.json").string());
  EXPECT_FALSE(c.pages[2].translation_path);
  EXPECT_FALSE(c.pages[0].manual_translation_missing);
  // Page 3 has no translation in either place, and the manual_ready status turns that into a
  // missing one.
  EXPECT_TRUE(c.pages[2].manual_translation_missing);
}

TEST_F(ChapterStore, OptionalPathsFollowTheDisk) {
  auto c = chapter(1);
  // A path to a file that does not exist must be gone after the save and read below.
  c.pages[0].translated_path = "/gone.png";
  ASSERT_TRUE(save_chapter(dir, c));
  auto read = read_chapter(dir);
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->pages[0].translated_path);

  touch(translated_image_path(dir, 0));
  touch(ocr_in_path(dir, 0));
  touch(bbox_debug_path(dir, 0));
  read = read_chapter(dir);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pages[0].translated_path, (dir / "f83a7c" / "page_001.png").string());
  EXPECT_EQ(read->pages[0].ocr_path, (dir / "26acc7" / "page_001.json").string());
  EXPECT_EQ(read->pages[0].bbox_debug_path, (dir / "08aaf6" / "page_001.bbox.png").string());
  EXPECT_FALSE(read->pages[0].translation_path);
  EXPECT_FALSE(read->pages[0].quality_path);
}

TEST_F(ChapterStore, ManualFlags) {
  struct Case {
    std::string status;
    bool first_missing;
    bool second_missing;
  };
  // Page 2 has only a compact translation and page 3 only one in the old folder. Either is enough
  // for a page not to be missing its translation; page 1 has none.
  touch(compact_translation_path(dir, 1));
  touch(dir / "translations" / "page_003.json");
  // The comparison is exact, so the capital in the last status makes it an ordinary one.
  for (const Case& c : {Case{"manual_ready", true, false}, Case{"manual", true, false},
                        Case{"processing", false, false}, Case{"Manual_ready", false, false}}) {
    auto record = chapter(3, c.status);
    // The flags start out true, so a false result shows that the refresh cleared them and did not
    // just leave them alone.
    for (std::size_t i = 0; i < record.pages.size(); ++i) record.pages[i].manual_translation_missing = true;
    ASSERT_TRUE(save_chapter(dir, record));
    auto read = read_chapter(dir);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pages[0].manual_translation_missing, c.first_missing) << c.status;
    EXPECT_EQ(read->pages[1].manual_translation_missing, c.second_missing) << c.status;
    EXPECT_EQ(read->pages[2].manual_translation_missing, c.second_missing) << c.status;  // legacy translation
  }
}

TEST_F(ChapterStore, QualityMetadata) {
  quality(0, R"({"needs_review_count":2,"warnings":["a","b","c"],)"
             R"("token_usage":{"provider":"gemini","model":"m","prompt_tokens":3}})");
  auto meta = read_quality_metadata(quality_path(dir, 0));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->needs_review_count, 2u);
  EXPECT_EQ(meta->warning_count, 3u);
  ASSERT_TRUE(meta->token_usage);
  EXPECT_EQ(meta->token_usage->prompt_tokens, 3u);

  struct Case {
    std::string json;
    uint64_t review, warnings;
    bool usage;
  };
  // A value of the wrong kind counts as zero without spoiling the rest of the report: a fraction,
  // a negative number or a string for the count, an object for the warnings. Token usage without a
  // model is dropped, yet the review count beside it stays.
  const Case cases[] = {
      {R"({"needs_review_count":2.5,"warnings":["a"]})", 0, 1, false},
      {R"({"needs_review_count":-1})", 0, 0, false},
      {R"({"needs_review_count":"2","warnings":{}})", 0, 0, false},
      {R"({"needs_review_count":1,"token_usage":{"provider":"gemini"}})", 1, 0, false},
      {R"([1,2])", 0, 0, false},
  };
  for (const auto& c : cases) {
    quality(0, c.json);
    auto m = read_quality_metadata(quality_path(dir, 0));
    ASSERT_TRUE(m) << c.json;
    EXPECT_EQ(m->needs_review_count, c.review) << c.json;
    EXPECT_EQ(m->warning_count, c.warnings) << c.json;
    EXPECT_EQ(m->token_usage.has_value(), c.usage) << c.json;
  }
  // Only text that is not JSON, or no file at all, gives no metadata. The array above is JSON, so
  // it gives zeros.
  quality(0, "not json");
  EXPECT_FALSE(read_quality_metadata(quality_path(dir, 0)));
  EXPECT_FALSE(read_quality_metadata(dir / "missing.json"));
}

TEST_F(ChapterStore, SyncSumsUsageAndKeepsCountsOfPagesWithoutReport) {
  quality(0, R"({"needs_review_count":1,"warnings":[],)"
             R"("token_usage":{"provider":"P","model":"M","prompt_tokens":10,"total_tokens":15}})");
  quality(2, R"({"needs_review_count":0,"warnings":["w"],)"
             R"("token_usage":{"provider":"Q","model":"N","prompt_tokens":5,"completion_tokens":7}})");
  auto c = chapter(3);
  // Page 2 has no report. Its counts must stay, but its old token usage must go, or it would be
  // added to the chapter's total.
  c.pages[1].review_count = 9;
  c.pages[1].warning_count = 8;
  c.pages[1].token_usage = AiTokenUsage{"old", "old"};
  sync_quality_metadata(dir, c);
  EXPECT_EQ(c.pages[1].review_count, 9u);
  EXPECT_EQ(c.pages[1].warning_count, 8u);
  EXPECT_FALSE(c.pages[1].token_usage);
  EXPECT_EQ(c.pages[2].warning_count, 1u);
  ASSERT_TRUE(c.token_usage);
  // Provider and model come from the first report, although page 3 names others.
  EXPECT_EQ(c.token_usage->provider, "P");
  EXPECT_EQ(c.token_usage->model, "M");
  // Each figure is added up by itself, over the reports that have it: 10 + 5 prompt tokens, but 7
  // and 15 from one report each. The total is not worked out again from the parts, and a figure
  // that no report has stays unset.
  EXPECT_EQ(c.token_usage->prompt_tokens, 15u);
  EXPECT_EQ(c.token_usage->completion_tokens, 7u);
  EXPECT_EQ(c.token_usage->total_tokens, 15u);
  EXPECT_FALSE(c.token_usage->thinking_tokens);
}

// Reports are kept as read once they have settled: every later change is still seen, in
// place to the same size or by replacement.
TEST_F(ChapterStore, RefreshSeesEveryChangeOfAKeptQualityReport) {
  quality(0, R"({"needs_review_count":1,"warnings":[]})");
  // A report is kept only when its file has been left alone for kSettledFor. Without the wait it
  // would be read again each time, and the test would not touch the kept copy.
  std::this_thread::sleep_for(kSettledFor + std::chrono::milliseconds(100));
  auto c = chapter(1);
  const auto review_count = [&] {
    sync_quality_metadata(dir, c);
    return c.pages[0].review_count.value_or(0);
  };
  EXPECT_EQ(review_count(), 1u);
  EXPECT_EQ(review_count(), 1u);  // as kept
  // Only one digit changes, so the file has the same size as before and comparing sizes would miss
  // it.
  quality(0, R"({"needs_review_count":2,"warnings":[]})");
  EXPECT_EQ(review_count(), 2u);
  ASSERT_TRUE(write_file_atomic(quality_path(dir, 0), R"({"needs_review_count":3,"warnings":[]})"));
  EXPECT_EQ(review_count(), 3u);
  fs::remove(quality_path(dir, 0));
  sync_quality_metadata(dir, c);
  EXPECT_FALSE(c.pages[0].token_usage);
  EXPECT_EQ(c.pages[0].review_count, 3u);  // a missing report leaves the counts as they were
}

// A chapter's refresh keeps the reports it read between passes; every change since, made at
// once, in place to the same size or by replacement, is still seen.
TEST_F(ChapterStore, ReadingAgainSeesEveryChangeOfAReportAtOnce) {
  // There is no wait here, unlike the test before: the report is fresh when it is first read.
  quality(0, R"({"needs_review_count":1,"warnings":[]})");
  ASSERT_TRUE(save_chapter(dir, chapter(2)));
  const auto review_count = [&] { return read_chapter(dir).value().pages[0].review_count.value_or(0); };
  EXPECT_EQ(review_count(), 1u);
  EXPECT_EQ(review_count(), 1u);  // as kept
  quality(0, R"({"needs_review_count":2,"warnings":[]})");
  EXPECT_EQ(review_count(), 2u);
  ASSERT_TRUE(write_file_atomic(quality_path(dir, 0), R"({"needs_review_count":3,"warnings":["w"]})"));
  EXPECT_EQ(review_count(), 3u);
  // Page 2 had no report during the earlier reads, so the absence of a file must not be remembered
  // either.
  quality(1, R"({"needs_review_count":4,"warnings":[]})");
  EXPECT_EQ(read_chapter(dir)->pages[1].review_count, 4u);
  fs::remove(quality_path(dir, 0));
  EXPECT_FALSE(read_chapter(dir)->pages[0].quality_path);
}

// Reading again refreshes each page as a first read would, whatever changed since, at once:
// a page's files, a folder appearing or going, the record's text, the status.
TEST_F(ChapterStore, ReadingAgainFollowsEveryChangeAtOnce) {
  ASSERT_TRUE(save_chapter(dir, chapter(3)));
  // The first read fills what is kept and the second may use it, so later changes are made against
  // a chapter already known.
  const auto read_twice = [&] {
    EXPECT_TRUE(read_chapter(dir));
    auto read = read_chapter(dir);
    EXPECT_TRUE(read);
    return read.value_or(ChapterMeta{});
  };
  // A copy of the folder, read for the first time, with its paths put back.
  int copies = 0;
  const auto as_first_read = [&](const ChapterMeta& read) {
    // A new name each time gives a folder that has not been read before, so nothing kept can apply
    // to it.
    const fs::path copy = root / ("copy" + std::to_string(++copies));
    fs::copy(dir, copy, fs::copy_options::recursive);
    std::string first = json::to_compact(read_chapter(copy).value());
    // The paths in the record name the copy. Each one is turned back into the original folder so
    // that the two texts can be compared.
    for (auto at = first.find(copy.string()); at != std::string::npos; at = first.find(copy.string(), at)) {
      first.replace(at, copy.string().size(), dir.string());
    }
    EXPECT_EQ(json::to_compact(read), first);
  };
  read_twice();

  touch(translated_image_path(dir, 1));
  ChapterMeta read = read_twice();
  EXPECT_EQ(read.pages[1].translated_path, translated_image_path(dir, 1).string());
  EXPECT_FALSE(read.pages[0].translated_path);

  fs::remove(translated_image_path(dir, 1));
  // The next changes touch three pages in different ways before a single read: page 2 loses its
  // image, page 3 gains a compact translation, and page 1 finds one in an old folder that was not
  // there before.
  touch(compact_translation_path(dir, 2));
  touch(dir / "translations" / "page_001.json");
  read = read_chapter(dir).value();
  EXPECT_FALSE(read.pages[1].translated_path);
  EXPECT_EQ(read.pages[0].translation_path, (dir / "translations" / "page_001.json").string());
  as_first_read(read);

  fs::remove_all(dir / "translations");
  std::string text = read_text_file(dir / kChapterFile).value();
  // The status is edited in the file itself, past the save functions. The length 12 is the ten
  // letters and their two quotes.
  text.replace(text.find("\"processing\""), 12, "\"manual_ready\"");
  ASSERT_TRUE(write_file(dir / kChapterFile, text));
  read = read_chapter(dir).value();
  EXPECT_FALSE(read.pages[0].translation_path);
  // Page 1 lost its translation with the old folder, and the new manual status makes that count.
  // Page 3 still has its compact one.
  EXPECT_TRUE(read.pages[0].manual_translation_missing);
  EXPECT_FALSE(read.pages[2].manual_translation_missing);
  as_first_read(read);
}

// A page command changes one page's files and record; saving that page alone writes what a full
// save writes, also when the status turns manual or stops being manual.
TEST_F(ChapterStore, SavingOnePageWritesWhatAFullSaveWrites) {
  const std::pair<const char*, const char*> statuses[] = {{"processing", "completed"},
                                                          {"manual_rendered", "processing"},
                                                          {"manual_rendered", "manual_rendered"},
                                                          {"processing", "manual_ready"}};
  for (const auto& [read_status, saved_status] : statuses) {
    SCOPED_TRACE(std::string(read_status) + " -> " + saved_status);
    // A folder for each pair, so that nothing kept from one pass can help the next.
    dir = root / (std::string(read_status) + "-" + saved_status);
    ASSERT_TRUE(create_chapter_dirs(dir));
    for (uint64_t i = 0; i < 3; ++i) touch(page_file(source_image_dir(dir), i, ".png"));
    quality(0,
            R"({"needs_review_count":1,"warnings":[],"token_usage":{"provider":"P","model":"M","prompt_tokens":10}})");
    // Page 3 has a translation and page 1 has none, so a change to or from a manual status alters
    // the flag of page 1 as well. Saving page 2 alone therefore cannot leave the other pages' text
    // as it was.
    touch(compact_translation_path(dir, 2));
    ASSERT_TRUE(save_chapter(dir, chapter(3, read_status)));
    // The record is read before the files change, as a command would hold it while working.
    ChapterMeta held = read_chapter(dir).value();

    touch(translated_image_path(dir, 1));
    touch(compact_translation_path(dir, 1));
    // This second report also changes the chapter's own usage, from 10 prompt tokens to 15.
    quality(
        1, R"({"needs_review_count":2,"warnings":["w"],"token_usage":{"provider":"P","model":"M","prompt_tokens":5}})");
    held.pages[1].status = PageStatus::Rendered;
    held.pages[1].translated_path = "stale text the refresh replaces";
    held.status = saved_status;
    // The full save gives the text to compare with; the single save then has to write the same
    // bytes over it.
    ASSERT_TRUE(save_chapter(dir, held));
    const std::string full = read_text_file(dir / kChapterFile).value();
    ASSERT_TRUE(save_chapter_page(dir, held, 1));
    EXPECT_EQ(read_text_file(dir / kChapterFile).value(), full);

    // The next save keeps the text of the pages it did not change.
    held.pages[1].error = "a \"quoted\"\nline";
    held.updated_at = "later";
    ASSERT_TRUE(save_chapter(dir, held));
    const std::string again = read_text_file(dir / kChapterFile).value();
    ASSERT_TRUE(save_chapter_page(dir, held, 1));
    EXPECT_EQ(read_text_file(dir / kChapterFile).value(), again);
  }
}

// The saves keep pages of their own, never the caller's: a page changed in place after a save,
// through a reference taken before it, is written by the next save and read back.
TEST_F(ChapterStore, APageChangedInPlaceAfterASaveIsWrittenAgain) {
  ASSERT_TRUE(save_chapter(dir, chapter(3)));
  ChapterMeta held = read_chapter(dir).value();
  // The reference stays valid as long as the page list is not resized.
  MangaPage& page = held.pages[1];
  page.error = "before the save";
  // The save names page 1 while the change is in page 2, so the other pages must be compared with
  // what was last written, not assumed unchanged.
  ASSERT_TRUE(save_chapter_page(dir, held, 0));
  page.error = "changed in place";
  ASSERT_TRUE(save_chapter_page(dir, held, 0));
  EXPECT_EQ(read_chapter(dir)->pages[1].error, "changed in place");
  // Parsing the file directly shows that the text itself is right and not only what read_chapter()
  // returns.
  EXPECT_EQ(json::read<ChapterMeta>(read_text_file(dir / kChapterFile).value())->pages[1].error, "changed in place");
}

// A read of the text a save just wrote gives what parsing it gives, even for a text that does
// not read back as the record it was written from; any other text is checked and parsed.
TEST_F(ChapterStore, ReadingTheTextJustWrittenGivesWhatParsingGives) {
  ChapterMeta held = chapter(3);
  // This byte is not valid UTF-8 and is written as U+FFFD. Handing back the held record instead of
  // the written text would return the wrong error.
  held.pages[1].error = "bad \xff byte";
  ASSERT_TRUE(save_chapter_page(dir, held, 1));
  const std::string text = read_text_file(dir / kChapterFile).value();
  EXPECT_EQ(json::to_compact(read_chapter_record(dir).value()),
            json::to_compact(json::read<ChapterMeta>(text).value()));
  EXPECT_EQ(read_chapter_record(dir)->pages[1].error, "bad \uFFFD byte");

  std::string edited = text;
  // One letter replaces another, so the text keeps its length and only a comparison of the content
  // can tell the two apart.
  edited.replace(edited.find("\"T\""), 3, "\"U\"");
  ASSERT_TRUE(write_file(dir / kChapterFile, edited));
  EXPECT_EQ(read_chapter_record(dir)->title, "U");

  // A text that differs from the one written is checked as any other.
  ASSERT_TRUE(save_chapter_page(dir, held, 1));
  edited = text;
  edited.replace(edited.find("\"T\""), 3, "\"\xff\"");
  ASSERT_TRUE(write_file(dir / kChapterFile, edited));
  EXPECT_EQ(read_chapter_record(dir).error(), "stream did not contain valid UTF-8");
}

// Reading again gives what the refresh gave, from what it kept, for a page it changed (the
// record names files that are not there) as for a page it left as it was.
TEST_F(ChapterStore, ReadingAgainGivesWhatTheRefreshGave) {
  ChapterMeta stale = chapter(2);
  stale.pages[0].translated_path = translated_image_path(dir, 0).string();
  // The two stale paths are of different kinds: one is where the image would belong, the other
  // lies outside the chapter. Both must go, since neither file exists.
  stale.pages[0].ocr_path = "/nowhere/page_001.json";
  ASSERT_TRUE(write_file(dir / kChapterFile, json::to_pretty(stale)));  // as written, not refreshed
  const ChapterMeta first = read_chapter(dir).value();
  EXPECT_FALSE(first.pages[0].translated_path || first.pages[0].ocr_path);
  EXPECT_EQ(json::to_compact(first.pages[1]), json::to_compact(stale.pages[1]));
  // Two rounds, so that a result changed by the first repeated read would be noticed in the
  // second.
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(json::to_compact(read_chapter(dir).value()), json::to_compact(first)) << again;
  }
}

TEST_F(ChapterStore, ChapterWithoutReportsSavesNullUsage) {
  auto c = chapter(1);
  // The usage set by hand is not kept: the saved total comes from the reports, and there are none.
  c.token_usage = AiTokenUsage{"gemini", "m", 1};
  ASSERT_TRUE(save_chapter(dir, c));
  auto text = read_text_file(dir / "chapter.json");
  ASSERT_TRUE(text);
  // The usage is the last field of the record, and the file ends right after the brace with no
  // line break.
  EXPECT_TRUE(text->ends_with("\"token_usage\": null\n}"));
}

TEST_F(ChapterStore, SaveLeavesCallersRecordAndReplacesTheFileWhole) {
  touch(dir / "a1340c" / "page_001.png");
  quality(0, R"({"needs_review_count":4,"warnings":[]})");
  auto c = chapter(1, "manual_ready");
  const std::string before = json::to_compact(c);
  ASSERT_TRUE(save_chapter(dir, c));
  // The refresh made while saving works on a copy, so the image path, counts and flag found on
  // disk do not appear in the caller's record.
  EXPECT_EQ(json::to_compact(c), before);
  auto read = read_chapter(dir);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->pages[0].original_path, (dir / "a1340c" / "page_001.png").string());
  EXPECT_EQ(read->pages[0].review_count, 4u);
  EXPECT_TRUE(read->pages[0].manual_translation_missing);
  // No temporary file is left beside chapter.json.
  std::size_t entries = 0;
  // Folders are not counted, so the one regular file left has to be chapter.json.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

TEST_F(ChapterStore, SaveCreatesTheChapterFolder) {
  fs::remove_all(dir);
  // The parent folder was removed too, so the save has to create both levels.
  ASSERT_TRUE(save_chapter(dir / "nested", chapter(0)));
  EXPECT_TRUE(read_chapter(dir / "nested"));
}

}  // namespace
}  // namespace pw
