/*
 * Runs the single-page repair from start to finish against a fake Gemini server and checks
 * everything it leaves behind. Most tests first process a page completely, then edit its OCR or
 * translation files on disk, since those files are what the repair starts from. Each then compares
 * the reply, the recorded progress events, the saved chapter and the temporary folder. Together
 * they separate three outcomes: a successful reply, a reply that reports a failed page, and an
 * error that rejects the call.
 */
#include "pipeline/page_repair.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/image_data_url.hpp"
#include "pipeline/page_processing.hpp"
#include "records/ocr_records.hpp"
#include "temp_folder_world.hpp"

namespace pw::testing {
namespace {

using test_pages::PageKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PageRepairTest : public TempFolderWorld {
 protected:
  fs::path ocr_file(const std::string& id) const { return chapter_folder(id) / kOcrDir / "page_001.json"; }

  // The page recognised, translated and rendered by the whole-page run.
  void process_first_page(const std::string& id) {
    auto processed = process_page(context, id, 0, "Thai", std::nullopt, std::nullopt);
    ASSERT_TRUE(processed) << processed.error();
    ASSERT_EQ(processed->message, "Rendered page 1");
    // Drops the events of the first run, so index 0 is the first event of the repair.
    recorder.clear();
  }

  // An index past the last event throws; an event without a message reads as empty text.
  std::string event_message(std::size_t i) const { return recorder.events().at(i).payload.value("message", ""); }
};

std::vector<std::string> ids_of(const std::vector<OcrBlock>& blocks) {
  std::vector<std::string> ids;
  for (const auto& block : blocks) ids.push_back(block.id);
  return ids;
}

// The generated pages are read whole by the whole-page pass, so two of its lines are taken out
// of the page's OCR JSON to stand for text it missed.
TEST_F(PageRepairTest, AddsMissedTextWithContinuedIdsThenFindsNothingNew) {
  // The context does not hold this settings object, so a change counts only once it is saved to
  // the file.
  settings.render.debug_bbox_overlay = false;
  save_settings_file();
  make_chapter("c1", {generated_page(PageKind::TileCut)});
  process_first_page("c1");
  OcrPayload whole = read_ocr_payload(ocr_file("c1")).value();
  ASSERT_EQ(ids_of(whole.blocks), (std::vector<std::string>{"b001", "b002", "b003", "b004", "b005"}));
  // b002 and b004 are dropped, leaving gaps in the numbering while b005 stays the highest id.
  std::vector<OcrBlock> kept = {whole.blocks[0], whole.blocks[2], whole.blocks[4]};
  // The size is written back unchanged, so missing text is the only thing to repair.
  ASSERT_TRUE(write_ocr_payload(ocr_file("c1"), {whole.width, whole.height, kept}));
  // An overlay of an earlier run: the repair clears it and the render (overlay off) makes none.
  ASSERT_TRUE(write_file(bbox_debug_path(chapter_folder("c1"), 0), "old overlay"));
  // The first run has already sent requests, so only the difference from here on belongs to the
  // repair.
  const std::size_t requests_before = gemini.request_count();

  // The temperature and thinking level are given for this call alone and must reach the request,
  // as 0.3 and a budget of 512.
  auto repaired = repair_page(context, "c1", 0, "Thai", 0.3, std::string("low"));
  ASSERT_TRUE(repaired) << repaired.error();
  const OcrPayload after = read_ocr_payload(ocr_file("c1")).value();
  ASSERT_EQ(after.blocks.size(), 5u);
  EXPECT_EQ(repaired->message, "Repair added 2 OCR blocks and rendered page 1");
  // New ids continue after the highest one kept, so 5 leads to b006 and b007 and the gaps stay
  // open. Added blocks go to the end of the list instead of back to their old places.
  EXPECT_EQ(ids_of(after.blocks), (std::vector<std::string>{"b001", "b003", "b005", "b006", "b007"}));
  EXPECT_THAT(after.blocks[3].text, HasSubstr("Guards"));
  EXPECT_THAT(after.blocks[4].text, HasSubstr("noo"));
  EXPECT_EQ(after.width, 1000);
  EXPECT_FALSE(path_exists(bbox_debug_path(chapter_folder("c1"), 0)));

  EXPECT_THAT(recorder.stages(), ElementsAre("ocr", "translate", "render", "done"));
  EXPECT_EQ(recorder.events()[0].payload["stageLabel"], "Repair OCR");
  EXPECT_EQ(recorder.events()[0].payload["indeterminate"], true);
  EXPECT_EQ(event_message(0), "Running tile OCR repair for this page.");
  EXPECT_EQ(event_message(3), repaired->message);
  // One request serves the whole page. The assertion also guards the call to back() below.
  ASSERT_EQ(gemini.request_count(), requests_before + 1);
  const auto request = gemini.requests().back();
  EXPECT_EQ(request.json["generationConfig"]["temperature"], 0.3);
  EXPECT_EQ(request.json["generationConfig"]["thinkingConfig"]["thinkingBudget"], 512);
  // The last added block is in the prompt, so translation works on the merged list and not on the
  // old one.
  EXPECT_THAT(request.prompt_text(), HasSubstr("b007: "));

  const ChapterMeta saved = saved_chapter("c1");
  EXPECT_EQ(saved.pages[0].status, PageStatus::Rendered);
  EXPECT_TRUE(saved.pages[0].translated_path.has_value());
  EXPECT_THAT(temp_files(), IsEmpty());

  // A second repair finds only what the page holds now.
  recorder.clear();
  // Taken as raw bytes, so that even a rewrite with different formatting would be noticed.
  const std::string ocr_before = read_file_bytes(ocr_file("c1")).value();
  auto again = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->message, "Repair found no new OCR blocks on page 1");
  EXPECT_THAT(recorder.stages(), ElementsAre("ocr", "done"));
  EXPECT_EQ(event_message(1), "Repair found no new OCR blocks on page 1.");
  EXPECT_EQ(read_file_bytes(ocr_file("c1")).value(), ocr_before);
  EXPECT_EQ(again->image_data_url, image_data_url(translated_image_path(chapter_folder("c1"), 0)).value());
  // The count has not moved: with nothing new to translate, the second repair sends no request.
  EXPECT_EQ(gemini.request_count(), requests_before + 1);
  EXPECT_THAT(temp_files(), IsEmpty());
}

TEST_F(PageRepairTest, AFolderWhoseNameIsNotUtf8) {
  // The byte E9 followed by "t" is not valid UTF-8, so a path that passes through UTF-8 text on
  // its way would no longer name this folder.
  context.dirs.app_data_dir = root / "d\xE9ta";
  // The data folder has just moved, so the settings that name the fake server must be written
  // again there.
  save_settings_file();
  make_chapter("c1", {generated_page(PageKind::TileCut)});
  process_first_page("c1");
  auto repaired = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_TRUE(repaired) << repaired.error();
  EXPECT_EQ(repaired->message, "Repair found no new OCR blocks on page 1");
  EXPECT_EQ(repaired->image_data_url, image_data_url(translated_image_path(chapter_folder("c1"), 0)).value())
      << "the rendered page, found by its real path";
}

TEST_F(PageRepairTest, AFailedTranslationKeepsThePageAsItWas) {
  make_chapter("c1", {generated_page(PageKind::TileCut)});
  process_first_page("c1");
  const fs::path folder = chapter_folder("c1");
  OcrPayload whole = read_ocr_payload(ocr_file("c1")).value();
  // Only the first block stays, so the repair has text to add and goes on to translation.
  ASSERT_TRUE(write_ocr_payload(ocr_file("c1"), {whole.width, whole.height, {whole.blocks[0]}}));
  const std::vector<fs::path> outputs{ocr_file("c1"), translation_full_write_path(folder, 0), quality_path(folder, 0),
                                      translated_image_path(folder, 0), bbox_debug_path(folder, 0)};
  std::vector<std::string> before;
  // Reading the bytes here also proves that every one of these outputs existed before the repair.
  for (const fs::path& file : outputs) before.push_back(read_file_bytes(file).value());
  // Must come after the first run, which needs the key itself.
  store.set_reachable(false);

  auto repaired = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_FALSE(repaired);
  EXPECT_EQ(repaired.error(), "Google Gemini API key is missing. Open Settings and save your API key first.");
  EXPECT_THAT(recorder.stages(), ElementsAre("ocr", "translate", "error"));
  EXPECT_EQ(event_message(2), "Translation failed on page 1.");
  // The OCR file still holds its single block: newly found text is not kept when its translation
  // fails.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(read_file_bytes(outputs[i]).value(), before[i]) << outputs[i];
  EXPECT_EQ(saved_chapter("c1").pages[0].status, PageStatus::Rendered);
  EXPECT_THAT(temp_files(), IsEmpty());
}

TEST(RepairTileFileName, ShortAndUniqueWhateverTheChapter) {
  const std::string first = repair_tile_file_name(4);
  EXPECT_THAT(first, ::testing::MatchesRegex("manga_repair_page_005_[0-9]+_[0-9]+\\.json"));
  // The same page gives a different name on each call, so two repairs do not share a tile file.
  EXPECT_NE(repair_tile_file_name(4), first);
  EXPECT_LT(first.size(), 64u);
}

TEST_F(PageRepairTest, RestoresAMissingPageSize) {
  make_chapter("c1", {generated_page(PageKind::TileCut)});
  process_first_page("c1");
  OcrPayload whole = read_ocr_payload(ocr_file("c1")).value();
  const fs::path translation = translation_full_path(chapter_folder("c1"), 0);
  const std::string translation_bytes = read_file_bytes(translation).value();
  // Keeps every block and removes only the size, so recognition finds no new text and the size is
  // all that is left to restore.
  const auto strip_size = [&] {
    ASSERT_TRUE(write_ocr_payload(ocr_file("c1"), {std::nullopt, std::nullopt, whole.blocks}));
  };

  // Without a translation there is nothing to render: the size is written, nothing more.
  strip_size();
  fs::remove(translation);
  auto no_translation = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_TRUE(no_translation) << no_translation.error();
  // The reply is the same as when nothing changed, so the restored size shows only in the file.
  EXPECT_EQ(no_translation->message, "Repair found no new OCR blocks on page 1");
  OcrPayload restored = read_ocr_payload(ocr_file("c1")).value();
  EXPECT_EQ(restored.width, 1000);
  EXPECT_EQ(restored.height, 1500);
  EXPECT_EQ(ids_of(restored.blocks), ids_of(whole.blocks));

  // With one, the page is rendered again from it.
  strip_size();
  ASSERT_TRUE(write_file(translation, translation_bytes));
  recorder.clear();
  auto rendered = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_TRUE(rendered) << rendered.error();
  EXPECT_EQ(rendered->message, "Repair restored OCR dimensions and rendered page 1");
  // There is no translate stage, because the render uses the translation already on disk.
  EXPECT_THAT(recorder.stages(), ElementsAre("ocr", "render", "done"));
  EXPECT_EQ(read_ocr_payload(ocr_file("c1")).value().height, 1500);
  EXPECT_EQ(saved_chapter("c1").pages[0].status, PageStatus::Rendered);
}

TEST_F(PageRepairTest, FailedRecognitionMarksThePageFailed) {
  struct Case {
    const char* name;
    bool ocr_file_present;
    const char* event;
  };
  // Whether an OCR file exists decides which pass runs: without one the whole page is recognised,
  // with one the tiles are. Only the event text differs between the two.
  for (const Case& c : {Case{"whole-page pass", false, "Repair OCR failed on page 1."},
                        Case{"tiled pass", true, "Tile OCR repair failed on page 1."}}) {
    SCOPED_TRACE(c.name);
    recorder.clear();
    // Making the chapter again replaces its image and saved record, so the failure of the first
    // round does not carry over.
    const ChapterMeta chapter = make_chapter("bad", {generated_page(PageKind::Tiny)});
    // Bytes no image reader takes: the recogniser fails, the reply still shows them.
    ASSERT_TRUE(write_file(chapter.pages[0].original_path, "not an image"));
    fs::remove(ocr_file("bad"));
    if (c.ocr_file_present) {
      ASSERT_TRUE(write_ocr_payload(ocr_file("bad"), {1, 1, {}}));
    }

    auto reply = repair_page(context, "bad", 0, "Thai", std::nullopt, std::nullopt);
    // Failed recognition is still a successful call; the failure is told in the message and in the
    // saved page.
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_THAT(reply->message, ::testing::StartsWith("Page 1 failed: "));
    EXPECT_THAT(recorder.stages(), ElementsAre("ocr", "error"));
    EXPECT_EQ(event_message(1), c.event);
    const ChapterMeta saved = saved_chapter("bad");
    EXPECT_EQ(saved.pages[0].status, PageStatus::Failed);
    // The saved error is the bare cause, and the reply puts "Page 1 failed: " in front of it.
    EXPECT_EQ("Page 1 failed: " + saved.pages[0].error.value_or(""), reply->message);
    EXPECT_EQ(saved.status, "processing");
    EXPECT_THAT(temp_files(), IsEmpty());
  }
}

TEST_F(PageRepairTest, AnUnreadableOcrFileRejectsAndKeepsTheTileFile) {
  make_chapter("c1", {generated_page(PageKind::Tiny)});
  // This is valid JSON with the wrong type for the blocks, so reading fails on the content and not
  // on the syntax.
  ASSERT_TRUE(write_file(ocr_file("c1"), "{\"blocks\": 7}"));
  auto reply = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error(), HasSubstr("invalid type: integer `7`"));
  // The tile result was written before the OCR file was rejected, and it is the one file left
  // over.
  EXPECT_THAT(temp_files(), ElementsAre(::testing::MatchesRegex("manga_repair_page_001_[0-9]+_[0-9]+\\.json")));
}

TEST_F(PageRepairTest, RejectionsBeforeAnyWork) {
  make_chapter("c1", {generated_page(PageKind::Tiny)});
  // The chapter has a single page, so index 1 is the first one out of range.
  EXPECT_EQ(repair_page(context, "c1", 1, "Thai", std::nullopt, std::nullopt).error(), "Page index out of range");
  EXPECT_FALSE(repair_page(context, "../c1", 0, "Thai", std::nullopt, std::nullopt));
  EXPECT_THAT(recorder.events(), IsEmpty());

  // A temporary folder someone else could reach is refused before anything is recognised.
  fs::create_directories(temp_folder());
  // Owner and others get full access and the group none, which makes 0707. Replacing the mode, not
  // adding to it, gives exactly that value whatever the folder had before.
  fs::permissions(temp_folder(), fs::perms::owner_all | fs::perms::others_all, fs::perm_options::replace);
  auto refused = repair_page(context, "c1", 0, "Thai", std::nullopt, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), HasSubstr("0707, not 0700"));
  // The page was never processed, so an OCR file here would mean that recognition ran before the
  // folder was checked.
  EXPECT_FALSE(path_exists(ocr_file("c1")));
  EXPECT_THAT(temp_files(), IsEmpty());
}

}  // namespace
}  // namespace pw::testing
