/*
 * Drives a page through recognition, translation and rendering, with a fake Gemini server giving
 * the replies and a recorder collecting the progress events. A step that fails normally still
 * gives a successful reply: the page is saved as Failed and the source image is shown in place of
 * the translated one. Calls refused before any step return an error and leave the chapter
 * untouched. The tests check the reply, the saved record, the events and the number of requests
 * together, and also cover the text form of the reply and rendering from an existing translation.
 */
#include "pipeline/page_processing.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "library/image_data_url.hpp"
#include "pipeline_world.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"

namespace pw {
namespace {

using fakes::GeminiReply;
using test_pages::PageKind;

// A key store that counts how often the key is read.
class CountingStore final : public CredentialStore {
 public:
  std::optional<std::string> read_api_key() override {
    ++reads;
    return "test-api-key-0123456789";
  }
  Status save_api_key(std::string_view) override { return ok(); }
  // Atomic because the key can be read on another thread while the page is being recognised.
  std::atomic<int> reads{0};
};

// A key store that answers only once the page's recognised text is on disk, and with no key
// after 20 s: a command that waits for the key before recognising gets none.
class KeyAfterRecognition final : public CredentialStore {
 public:
  explicit KeyAfterRecognition(fs::path ocr_file) : ocr_file_(std::move(ocr_file)) {}
  std::optional<std::string> read_api_key() override {
    // A steady clock keeps the limit right if the system time is changed. The limit turns a
    // command that waits in the wrong order into a failed test and not an endless one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (path_exists(ocr_file_)) return "test-api-key-0123456789";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  Status save_api_key(std::string_view) override { return ok(); }

 private:
  fs::path ocr_file_;
};

class PageProcessingTest : public testing::PipelineWorld {
 protected:
  // The language is fixed and both optional arguments stay unset, so tests differ only in page and
  // chapter.
  Result<ProcessPageResult> process(uint64_t index, const std::string& id = "ch") {
    return process_page(context, id, index, "French", std::nullopt, std::nullopt);
  }
  // ASSERT cannot be used in a function that returns a value. A failed call is therefore recorded
  // with EXPECT, and an empty result is handed back.
  ProcessPageResult processed(uint64_t index, const std::string& id = "ch") {
    auto result = process(index, id);
    EXPECT_TRUE(result) << result.error();
    return result.value_or(ProcessPageResult{});
  }
  // Values are given as JSON text, so strings keep their quotes and booleans and numbers do not:
  // "OCR" in quotes, but a bare false or 10.
  std::vector<std::string> event_texts(const char* key) {
    std::vector<std::string> out;
    for (const auto& event : recorder.events()) out.push_back(event.payload[key].dump());
    return out;
  }
  // The image a failed page is expected to show, read from the chapter's own source folder.
  std::string source_data_url(const std::string& id, uint64_t index) {
    return image_data_url(page_file(source_image_dir(chapter_folder(id)), index, ".png")).value();
  }
};

TEST_F(PageProcessingTest, TheWholeRoadOfTwoPages) {
  make_chapter("ch", {generated_page(PageKind::English), generated_page(PageKind::Tiny)});
  const fs::path folder = chapter_folder("ch");
  // The test keeps its own pointer to the store so that it can read the count after the context
  // has used it.
  const auto keys = std::make_shared<CountingStore>();
  context.credentials = keys;

  const ProcessPageResult first = processed(0);
  EXPECT_EQ(keys->reads, 1) << "the settings and the key are read once for all stages";
  EXPECT_EQ(first.message, "Rendered page 1");
  EXPECT_EQ(first.page_index, 0u);
  EXPECT_EQ(first.image_data_url, image_data_url(translated_image_path(folder, 0)).value());
  EXPECT_EQ(recorder.stages(), (std::vector<std::string>{"ocr", "translate", "render", "done"}));
  EXPECT_EQ(event_texts("stageLabel"),
            (std::vector<std::string>{R"("OCR")", R"("Translating")", R"("Rendering")", R"("Done")"}));
  EXPECT_EQ(event_texts("message"),
            (std::vector<std::string>{R"("Reading text with OCR.")",
                                      R"("Gemini is translating. This step can take a while.")",
                                      R"("Rendering translated text back into the page.")", R"("Rendered page 1")"}));
  EXPECT_EQ(event_texts("indeterminate"), (std::vector<std::string>{"false", "true", "true", "false"}));
  // The two pages share the span from 10 to 100, 45 points each. Within a page the stages start at
  // 0, 13 and 35 points and end at 45: page 1 gives 10, 23, 45 and 55, page 2 starts at 55 and
  // ends at 100.
  EXPECT_EQ(event_texts("overallPercent"), (std::vector<std::string>{"10", "23", "45", "55"}));
  for (const auto& event : recorder.events()) EXPECT_EQ(event.name, "task-progress");

  // Each stage leaves its files behind: the recognised text in full and compact form, the
  // translation in both forms, then the quality report, the image and the overlay.
  for (const fs::path& file : {folder / kOcrDir / "page_001.json", compact_ocr_path(folder, 0),
                               compact_translation_path(folder, 0), translation_full_write_path(folder, 0),
                               quality_path(folder, 0), translated_image_path(folder, 0), bbox_debug_path(folder, 0)}) {
    EXPECT_TRUE(path_exists(file)) << file;
  }
  const OcrPayload ocr = read_ocr_payload(folder / kOcrDir / "page_001.json").value();
  EXPECT_FALSE(ocr.blocks.empty()) << "lexiscan found the text of the English page";
  EXPECT_EQ(gemini.request_count(), 1u);

  const MangaPage& page = first.chapter.pages[0];
  EXPECT_EQ(page.status, PageStatus::Rendered);
  EXPECT_EQ(page.translated_path, path_text(translated_image_path(folder, 0)));
  EXPECT_EQ(page.bbox_debug_path, path_text(bbox_debug_path(folder, 0)));
  EXPECT_EQ(page.review_count, 0u);
  ASSERT_TRUE(page.token_usage);
  // The fake server reports 10 prompt tokens for a request, and this page took one.
  EXPECT_EQ(page.token_usage->prompt_tokens, 10u);
  EXPECT_EQ(first.chapter.status, "processing") << "page 2 is not rendered yet";
  EXPECT_EQ(first.chapter.target_language, "French");
  EXPECT_EQ(first.chapter.updated_at, "2026-01-02T00:00:00+00:00");
  EXPECT_EQ(saved_chapter("ch").pages[0].status, PageStatus::Rendered);

  // Cleared so that the lists below hold the events of page 2 alone.
  recorder.clear();
  const ProcessPageResult second = processed(1);
  EXPECT_EQ(second.message, "Rendered page 2");
  EXPECT_EQ(event_texts("overallPercent"), (std::vector<std::string>{"55", "68", "90", "100"}));
  const ChapterMeta saved = saved_chapter("ch");
  EXPECT_EQ(saved.status, "completed");
  EXPECT_EQ(saved.current_page, 1u);
  ASSERT_TRUE(saved.token_usage);
  // The chapter's usage is the sum over its pages, so it grows by 10 with each request made for
  // them.
  EXPECT_EQ(saved.token_usage->prompt_tokens, 10u * gemini.request_count());
}

// The reply's text, made from the kept page texts, is the text the record's writer gives, for
// pages as saved and changed since, for texts that look like the keys it looks for, and for an
// image text that JSON escapes.
TEST_F(PageProcessingTest, TheKeyringIsAskedWhileTheTextIsRecognised) {
  make_chapter("ch", {generated_page(PageKind::English)});
  // The store watches the OCR file of page 1. The page can be rendered only if reading the key and
  // recognising the text overlap, as the key is held back until that file exists.
  context.credentials = std::make_shared<KeyAfterRecognition>(chapter_folder("ch") / kOcrDir / "page_001.json");
  EXPECT_EQ(processed(0).message, "Rendered page 1");
  EXPECT_EQ(gemini.request_count(), 1u);
}

TEST_F(PageProcessingTest, TheReplyTextIsTheRecordsCompactText) {
  make_chapter("ch", {generated_page(PageKind::Tiny), generated_page(PageKind::Tiny), generated_page(PageKind::Tiny)});
  // Page 2 is processed in a chapter of three, so the page list has unchanged neighbours on both
  // sides of the changed one.
  ProcessPageResult result = processed(1);
  EXPECT_EQ(reply_text(result), json::to_compact(result));
  const ProcessPageResult next = processed(0);  // every page's text was made before page 0 changed
  EXPECT_EQ(reply_text(next), json::to_compact(next));

  // Changed in memory only, so a text kept from the save no longer fits this page and must not be
  // used for it.
  result.chapter.pages[2].error = "changed after the save";
  // The title and the message contain the very keys that mark where the pages and the image
  // belong. Text inserted at the first match would end up inside one of these strings.
  result.chapter.title = R"(a "pages":[] and "image_data_url":"" title)";
  result.message = R"("image_data_url":"")";
  EXPECT_EQ(reply_text(result), json::to_compact(result));
  // A quote, a backslash and a control character need escaping in JSON, 0x7f is the edge of ASCII,
  // and 0xff is never valid in UTF-8.
  for (const char escaped : {'"', '\\', '\x01', '\x7f', '\xff'}) {
    // Positions 0 and 47 are the ends of the 48 characters, 17 and 40 lie inside, so a special
    // character must be noticed wherever it stands.
    for (const std::size_t at : {0, 17, 40, 47}) {
      // Filled anew in each round, so that exactly one character is special.
      result.image_data_url = std::string(48, 'A');
      result.image_data_url[at] = escaped;
      EXPECT_EQ(reply_text(result), json::to_compact(result)) << int(escaped) << " at " << at;
    }
  }
  // A valid character of two bytes, unlike the lone 0xff above.
  result.image_data_url = "data:image/png;base64,é";
  EXPECT_EQ(reply_text(result), json::to_compact(result));
  // Fewer pages and another chapter id: kept page texts must not be taken over by position or from
  // the wrong chapter.
  result.chapter.pages.pop_back();
  result.chapter.chapter_id = "another";
  EXPECT_EQ(reply_text(result), json::to_compact(result));
  // An empty page list has no page text to insert at all.
  result.chapter.pages.clear();
  EXPECT_EQ(reply_text(result), json::to_compact(result));
}

TEST_F(PageProcessingTest, APageWithoutTextIsRenderedWithoutARequest) {
  // With no recognised text there is nothing to translate, so no request is made and no tokens are
  // counted. A translation file is still written, with a fixed summary, and the page goes on to
  // rendering.
  make_chapter("ch", {generated_page(PageKind::Blank)});
  const ProcessPageResult result = processed(0);
  EXPECT_EQ(result.message, "Rendered page 1");
  EXPECT_EQ(gemini.request_count(), 0u);
  EXPECT_EQ(result.chapter.status, "completed");
  EXPECT_FALSE(result.chapter.pages[0].token_usage);
  EXPECT_EQ(read_translation_payload(translation_full_write_path(chapter_folder("ch"), 0)).value().page_summary,
            "No OCR text detected.");
}

TEST_F(PageProcessingTest, AFolderWhoseNameIsNotUtf8) {
  // The byte 0xE9 followed by "t" is not valid UTF-8. The settings are saved again because their
  // path depends on this folder, which has just changed.
  context.dirs.app_data_dir = root / "d\xE9ta";
  save_settings_file();
  make_chapter("ch", {generated_page(PageKind::Tiny)});
  const ProcessPageResult result = processed(0);
  EXPECT_EQ(result.message, "Rendered page 1");
  EXPECT_EQ(result.chapter.pages[0].status, PageStatus::Rendered);
  // The record holds text, so the bad byte appears there as the replacement character, EF BF BD in
  // UTF-8. The files themselves are still reached through the real path, or the page could not
  // have been rendered.
  EXPECT_NE(result.chapter.pages[0].translated_path->find("d\xEF\xBF\xBDta"), std::string::npos)
      << "records carry the lossy text";
}

TEST_F(PageProcessingTest, StepFailuresMarkThePageAndStillReply) {
  make_chapter("ch", {generated_page(PageKind::Tiny)});
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> stages;
    std::string event_message;
    std::string error_start;
  };
  // The cases run one after another on the same page. A pushed reply answers one request, while a
  // changed default answers all that follow, which the retry case needs. Unreadable settings count
  // as a failure of the OCR step, the first one to run.
  const Case cases[] = {
      {"OCR helper missing",
       [&] { context.helper_dir = root / "empty"; },
       {"ocr", "error"},
       "OCR failed on page 1.",
       "Could not run OCR helper: No such file or directory"},
      {"Gemini 403",
       [&] { gemini.push(GeminiReply::error(403, "Backend refused", "PERMISSION_DENIED")); },
       {"ocr", "translate", "error"},
       "Translation failed on page 1.",
       "Built-in model gemini-3.1-flash-lite failed: Google Gemini native returned HTTP 403 (PERMISSION_DENIED): "
       "Backend refused"},
      {"a blocked prompt",
       [&] { gemini.push(GeminiReply::blocked("PROHIBITED_CONTENT")); },
       {"ocr", "translate", "error"},
       "Translation failed on page 1.",
       "Built-in model gemini-3.1-flash-lite failed: Google Gemini native response did not include text"},
      {"unknown ids",
       [&] { gemini.push(GeminiReply::text("b001: un\nb042: extra\n")); },
       {"ocr", "translate", "error"},
       "Translation failed on page 1.",
       "Built-in model gemini-3.1-flash-lite failed: Google Gemini native compact response returned unknown block "
       "ids not present in OCR: b042"},
      {"unreadable settings",
       [&] { ASSERT_TRUE(write_file(settings_path(context.dirs).value(), "{not json")); },
       {"ocr", "error"},
       "OCR failed on page 1.",
       "key must be a string at line 1 column 2"},
      {"missing after retries",
       [&] { gemini.set_default(GeminiReply::text("\n# nothing\n")); },
       {"ocr", "translate", "error"},
       "Translation failed on page 1.",
       "Google Gemini: translation incomplete after retries. Missing block ids: b001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Remembered because the first case points it at an empty folder; it is put back before the
    // checks.
    const auto helper_dir = context.helper_dir;
    recorder.clear();
    // Undoes the changed default reply of an earlier case.
    gemini.set_default(GeminiReply::echo());
    c.arrange();
    // The step fails but the call does not, and this helper reports a failure if it does.
    const ProcessPageResult result = processed(0);
    context.helper_dir = helper_dir;
    // Repairs the settings file for the next case, since one of them overwrites it with broken
    // JSON.
    save_settings_file();

    EXPECT_EQ(recorder.stages(), c.stages);
    // The event names only the step and the page; the cause is in the page's error and in the
    // reply's message.
    EXPECT_EQ(recorder.events().back().payload["message"], c.event_message);
    const MangaPage& page = result.chapter.pages[0];
    EXPECT_EQ(page.status, PageStatus::Failed);
    ASSERT_TRUE(page.error);
    EXPECT_TRUE(page.error->starts_with(c.error_start)) << *page.error;
    EXPECT_EQ(result.message, "Page 1 failed: " + *page.error);
    EXPECT_EQ(result.image_data_url, source_data_url("ch", 0));
    EXPECT_EQ(result.chapter.status, "processing");
    EXPECT_EQ(saved_chapter("ch").pages[0].error, page.error);
  }
}

TEST_F(PageProcessingTest, TheHelpersLineBecomesThePageError) {
  make_chapter("ch", {generated_page(PageKind::Tiny)});
  const fs::path source = page_file(source_image_dir(chapter_folder("ch")), 0, ".png");
  // The helper itself starts normally and fails on the content, unlike the case where it is
  // missing.
  ASSERT_TRUE(write_file(source, "not a picture at all"));
  const ProcessPageResult result = processed(0);
  const MangaPage& page = result.chapter.pages[0];
  EXPECT_EQ(page.status, PageStatus::Failed);
  // The error is exactly the helper's line, with nothing added before or after it.
  EXPECT_EQ(page.error, "Could not open image: " + source.string());
  EXPECT_EQ(recorder.stages(), (std::vector<std::string>{"ocr", "error"}));
}

TEST_F(PageProcessingTest, ALaterSuccessClearsTheFailure) {
  make_chapter("ch", {generated_page(PageKind::Tiny)});
  // One refused request; the second call then gets the default reply and succeeds.
  gemini.push(GeminiReply::error(401, "API key not valid", "UNAUTHENTICATED"));
  EXPECT_EQ(processed(0).chapter.pages[0].status, PageStatus::Failed);
  const ProcessPageResult again = processed(0);
  EXPECT_EQ(again.chapter.pages[0].status, PageStatus::Rendered);
  EXPECT_FALSE(again.chapter.pages[0].error);
  EXPECT_EQ(again.chapter.status, "completed");
}

TEST_F(PageProcessingTest, CallsThatAreRejected) {
  make_chapter("ch", {generated_page(PageKind::Tiny)});
  // The file's full text is compared later, so even a changed update time would be noticed.
  const std::string before = read_text_file(chapter_folder("ch") / kChapterFile).value();
  // The chapter has one page, so index 1 is the first one past its end.
  auto out_of_range = process(1);
  ASSERT_FALSE(out_of_range);
  EXPECT_EQ(out_of_range.error(), "Page index out of range");

  EXPECT_FALSE(process(0, "../ch"));
  EXPECT_FALSE(process(0, "nope"));
  {
    // Another page command running on the chapter, from any copy of the context.
    const AppContext other_copy = context;
    // The claim lasts as long as this variable, so the chapter is free again at the end of the
    // block. Copies of the context share one list of running chapters, which is why a claim made
    // through the copy blocks the original.
    const auto running = other_copy.running_chapters->claim("ch").value();
    EXPECT_EQ(process(0).error(), "Chapter 'ch' is already being processed. Wait until that finishes.");
  }
  EXPECT_TRUE(recorder.events().empty());
  EXPECT_EQ(read_text_file(chapter_folder("ch") / kChapterFile).value(), before);
  EXPECT_EQ(gemini.request_count(), 0u);

  // The failure reply needs the source image too: without it the call is rejected, the page
  // still recorded as failed.
  fs::remove(page_file(source_image_dir(chapter_folder("ch")), 0, ".png"));
  auto no_image = process(0);
  ASSERT_FALSE(no_image);
  EXPECT_TRUE(no_image.error().starts_with("Could not read image ")) << no_image.error();
  EXPECT_EQ(saved_chapter("ch").pages[0].status, PageStatus::Failed);
}

TEST_F(PageProcessingTest, RenderingAnExistingTranslation) {
  make_chapter("ch", {generated_page(PageKind::Tiny), generated_page(PageKind::Tiny)});
  const fs::path folder = chapter_folder("ch");
  // Processed with the overlay switched on, so the later check that the path is gone means
  // something.
  ASSERT_TRUE(processed(0).chapter.pages[0].bbox_debug_path);
  // Token usage and review counts are taken from this report, so without it the page must end up
  // with none.
  fs::remove(quality_path(folder, 0));
  settings.render.debug_bbox_overlay = false;
  save_settings_file();
  recorder.clear();

  const fs::path ocr = folder / kOcrDir / "page_001.json";
  const fs::path translation = translation_full_write_path(folder, 0);
  // Rendering starts from the two files given, so there are no OCR or translation stages, and the
  // reply carries the message passed in.
  auto result = render_existing_translation(PageRun::open(context, "ch", 0).value(), ocr, translation, "Re-rendered");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->message, "Re-rendered");
  EXPECT_EQ(recorder.stages(), (std::vector<std::string>{"render", "done"}));
  const MangaPage& page = result->chapter.pages[0];
  EXPECT_EQ(page.status, PageStatus::Rendered);
  EXPECT_FALSE(page.bbox_debug_path) << "the overlay setting is off";
  EXPECT_FALSE(page.quality_path);
  EXPECT_EQ(page.review_count, 0u);
  EXPECT_FALSE(page.token_usage) << "no report, no usage";
  // Page 2 has not been rendered, so the chapter is not complete.
  EXPECT_EQ(result->chapter.status, "processing");

  recorder.clear();
  // The missing translation file makes the render fail. As in full processing, the call still
  // succeeds, and the failure is recorded on page 2, the page that was opened.
  auto failed = render_existing_translation(PageRun::open(context, "ch", 1).value(), ocr, folder / "missing.json", "x");
  ASSERT_TRUE(failed) << failed.error();
  EXPECT_EQ(recorder.stages(), (std::vector<std::string>{"render", "error"}));
  EXPECT_EQ(recorder.events().back().payload["message"], "Render failed on page 2.");
  EXPECT_EQ(failed->chapter.pages[1].status, PageStatus::Failed);
  EXPECT_TRUE(failed->message.starts_with("Page 2 failed: ")) << failed->message;
}

}  // namespace
}  // namespace pw
