/*
 * Checks the by-hand road through a chapter: preparation fills in OCR and compact text files,
 * translation files are then put into the chapter folder, and rendering turns them into page
 * images and updates the saved record. The render tests prepare first, because translation lines
 * are matched to OCR block ids. A second fixture covers the command that writes a prompt file for
 * an agent, with a chapter record, a settings file and a clock the test sets. Both groups look at
 * the reply and at the files on disk, since a call can fail after part of its work is saved.
 */
#include "pipeline/manual_workflow.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/agent_prompt.hpp"
#include "core/files.hpp"
#include "library/image_data_url.hpp"
#include "pipeline_world.hpp"
#include "records/ocr_records.hpp"
#include "records/translation_payload.hpp"
#include "settings/memory_credential_store.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {
namespace {

using test_pages::PageKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// A three-page chapter: an English page whose drawn lines stand as its OCR result, a tiny
// page, and a dark panel; the last two are recognised by the preparation.
class ManualWorkflowTest : public PipelineWorld {
 protected:
  // The base set-up comes first because it provides the folder and context used here. Page 1 gets
  // its OCR file before any preparation, and page 3 starts as Failed with an error, so the tests
  // can see that preparation keeps the one and clears the other.
  void SetUp() override {
    PipelineWorld::SetUp();
    english = test_pages::make_test_page(PageKind::English, root / "english.png").value();
    make_chapter("m", {root / "english.png", generated_page(PageKind::Tiny), generated_page(PageKind::DarkPanel)});
    dir = chapter_folder("m");
    ASSERT_TRUE(write_file(dir / kOcrDir / "page_001.json", test_pages::truth_json(english)));
    ChapterMeta chapter = saved_chapter("m");
    chapter.pages[2].status = PageStatus::Failed;
    chapter.pages[2].error = "earlier failure";
    ASSERT_TRUE(save_chapter(dir, chapter));
  }

  // A failed ASSERT leaves only this helper, not the calling test, so later failures in a test may
  // stem from the preparation.
  void prepare() {
    auto prepared = prepare_manual_chapter(context, "m", "Thai");
    ASSERT_TRUE(prepared) << prepared.error();
  }
  // The index counts from zero while file names and messages count from one: index 0 is page 1.
  void write_compact(uint64_t index, const std::string& text) {
    ASSERT_TRUE(write_file(compact_translation_path(dir, index), text));
  }

  test_pages::TestPage english;
  fs::path dir;
};

TEST_F(ManualWorkflowTest, PrepareRecognisesOnlyMissingPages) {
  // Kept as text so that the OCR file can be compared byte for byte after the preparation; a
  // second recognition would be unlikely to give the same bytes.
  const std::string truth = test_pages::truth_json(english);
  auto prepared = prepare_manual_chapter(context, "m", " Thai ");
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_EQ(prepared->message, "Manual OCR is ready. Use Get Prompt next.");
  EXPECT_FALSE(prepared->prompt_path.has_value());
  EXPECT_EQ(prepared->chapter.status, "manual_ready");
  // The language is stored exactly as passed, with its surrounding spaces.
  EXPECT_EQ(prepared->chapter.target_language, " Thai ");
  // This holds for page 3 as well, whose Failed status and error from the set-up must be gone.
  for (const MangaPage& page : prepared->chapter.pages) {
    SCOPED_TRACE(page.index);
    EXPECT_EQ(page.status, PageStatus::OcrDone);
    EXPECT_FALSE(page.error.has_value());
    EXPECT_EQ(page.ocr_path, path_text(ocr_in_path(dir, page.index)));
    EXPECT_TRUE(path_exists(compact_ocr_path(dir, page.index)));
  }
  EXPECT_EQ(read_file_bytes(ocr_in_path(dir, 0)).value(), truth);  // not recognised again
  // Page 2 had no OCR file, so this line shows that it was recognised and also written in the
  // compact form, one "id: text" line per block.
  EXPECT_THAT(read_file_bytes(compact_ocr_path(dir, 1)).value(), HasSubstr("b001: HELLO\n"));
  for (std::string_view folder : {kManualDir, kCompactTranslationDir, kFullTranslationDir, kRenderedImageDir}) {
    EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
  }
  EXPECT_EQ(saved_chapter("m").status, "manual_ready");

  // With the agent's prompt file in place, a second preparation names it and recognises nothing.
  ASSERT_TRUE(write_file(dir / kManualDir / kAgentPromptFile, "prompt"));
  // The modification time reveals a rewrite even when the new content would be the same.
  const auto tiny_ocr = fs::last_write_time(ocr_in_path(dir, 1));
  auto again = prepare_manual_chapter(context, "m", "Thai");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->prompt_path, path_text(dir / kManualDir / kAgentPromptFile));
  EXPECT_EQ(fs::last_write_time(ocr_in_path(dir, 1)), tiny_ocr);
  // Neither preparation reports progress events, unlike the automatic processing of a page.
  EXPECT_THAT(recorder.events(), IsEmpty());
}

TEST_F(ManualWorkflowTest, RenderAllCountsRenderedSkippedAndMissingPages) {
  prepare();
  // Page 1: a compact file covering eight of ten lines, and a full JSON it takes precedence over.
  std::string compact = "# page 001\n# by hand\n\n";
  // Indexes 0 to 7 give the ids b001 to b008, which leaves b009 and b010 without a translation.
  for (std::size_t i = 0; i < 8; ++i) compact += test_pages::line_id(i) + ": แปล " + std::to_string(i) + "\n";
  write_compact(0, compact);
  ASSERT_TRUE(
      write_translation_payload(translation_full_write_path(dir, 0),
                                {.translations = {{.id = "b001", .source_text = "x", .translated_text = "JSON"}}}));
  // Page 2: an id the page lacks. Page 3: nothing.
  write_compact(1, "b001: สวัสดี\nb999: เกิน\n");

  // One call goes over the whole chapter. Pages with missing or unknown ids and pages without a
  // translation are counted and passed over, and the call still succeeds.
  auto result = render_manual_translations(context, "m");
  ASSERT_TRUE(result) << result.error();
  // The two numbers 3 mean different things: the first is a count of skips, the last is the number
  // of the page that has no translation. Page 1 is counted both as rendered and as skipped.
  EXPECT_EQ(result->message, "Rendered 1 manual pages, skipped 3. Missing translations: 3.");
  EXPECT_EQ(result->rendered_pages, 1u);
  EXPECT_EQ(result->skipped_pages, 3u);  // page 2, page 3, and page 1 for its missing ids
  EXPECT_THAT(result->missing_pages, ElementsAre(3u));
  EXPECT_EQ(result->page_index, 0u);
  EXPECT_EQ(result->image_data_url, image_data_url(translated_image_path(dir, 0)).value());
  EXPECT_EQ(result->chapter.status, "manual_rendered");
  EXPECT_THAT(recorder.events(), IsEmpty());

  // The compact file has replaced the full JSON: eight entries with the compact texts, and the
  // earlier "JSON" text for b001 is gone.
  const TranslationPayload written = read_translation_payload(translation_full_write_path(dir, 0)).value();
  ASSERT_EQ(written.translations.size(), 8u);
  EXPECT_EQ(written.translations[0].translated_text, "แปล 0");
  const ChapterMeta saved = saved_chapter("m");
  EXPECT_EQ(saved.status, "manual_rendered");
  EXPECT_EQ(saved.current_page, 0u);
  EXPECT_EQ(saved.pages[0].status, PageStatus::Rendered);
  // Missing ids do not stop a page from being rendered, they are noted as an error on a page whose
  // status is Rendered.
  EXPECT_EQ(saved.pages[0].error, "Manual render missing block ids: b009, b010");
  const auto report = read_quality_metadata(quality_path(dir, 0)).value();
  // The reply counts the missing ids as warnings; the saved record takes its counts from the report.
  EXPECT_EQ(result->chapter.pages[0].warning_count, report.warning_count + 2);
  EXPECT_EQ(saved.pages[0].bbox_debug_path, path_text(bbox_debug_path(dir, 0)));
  // An unknown id is treated more strictly than a missing one: page 2 is not rendered although its
  // b001 line is valid. It keeps the status from the preparation and gets the error and one
  // warning.
  EXPECT_EQ(saved.pages[1].status, PageStatus::OcrDone);
  EXPECT_EQ(saved.pages[1].error, "Manual translation has unknown block ids not present in OCR: b999");
  EXPECT_EQ(saved.pages[1].warning_count, 1u);
  // The flag means that no translation was found. Page 2 has one that was refused, so its flag
  // stays off.
  EXPECT_TRUE(saved.pages[2].manual_translation_missing);
  EXPECT_FALSE(saved.pages[1].manual_translation_missing);

  // Every page translated: the chapter is completed.
  write_compact(1, "b001: สวัสดี\n");
  std::string dark = read_file_bytes(compact_ocr_path(dir, 2)).value();
  write_compact(2, dark);  // the OCR lines themselves serve as a translation
  auto all = render_manual_translations(context, "m");
  ASSERT_TRUE(all) << all.error();
  // The one skip is again page 1, rendered with b009 and b010 still missing. This does not keep
  // the chapter from being completed, because all three pages now have the status Rendered.
  EXPECT_EQ(all->message, "Rendered 3 manual pages, skipped 1.");
  EXPECT_EQ(all->chapter.status, "completed");
  // The reply shows the last page rendered, here index 2.
  EXPECT_EQ(all->page_index, 2u);
}

// A compact file that cannot be parsed ends the whole call with an error, unlike an unknown id.
// Page 1 was rendered and saved before page 2 was reached, and that work must survive.
TEST_F(ManualWorkflowTest, AFailingPageKeepsThePagesRenderedBeforeIt) {
  prepare();
  std::string compact;
  // All lines are covered, so the failure can come only from page 2.
  for (std::size_t i = 0; i < english.lines.size(); ++i) compact += test_pages::line_id(i) + ": แปล\n";
  write_compact(0, compact);
  write_compact(1, "no separator here\n");
  auto result = render_manual_translations(context, "m");
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), HasSubstr("line 1 must use `id: translated text`"));
  const ChapterMeta saved = saved_chapter("m");
  EXPECT_EQ(saved.pages[0].status, PageStatus::Rendered);
  // The saved position is the last page that was rendered, not the one that failed.
  EXPECT_EQ(saved.current_page, 0u);
  EXPECT_EQ(saved.status, "manual_rendered");
}

TEST_F(ManualWorkflowTest, RenderOnePage) {
  prepare();
  write_compact(1, "b001: สวัสดี\nb999: เกิน\n");

  // The argument counts from zero and the message from one, so index 3 is reported as page 4, one
  // past the end of this chapter.
  EXPECT_EQ(render_manual_page(context, "m", 3).error(), "Manual render page 4 is out of range");
  // For a single page an unknown id is an error of the call, and the valid b001 line does not
  // rescue the file. Rendering all pages records the problem on the page instead.
  EXPECT_EQ(render_manual_page(context, "m", 1).error(), "Manual translation page 2 has no valid block ids.");
  EXPECT_FALSE(saved_chapter("m").pages[1].error.has_value());  // nothing saved

  // A page without any translation is not an error here. The call succeeds with nothing rendered,
  // one page skipped and no image, and the message names the file that was expected.
  auto missing = render_manual_page(context, "m", 2);
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(missing->message,
            "No compact manual translation for page 3. Expected " + path_text(compact_translation_path(dir, 2)));
  EXPECT_EQ(missing->rendered_pages, 0u);
  EXPECT_EQ(missing->skipped_pages, 1u);
  EXPECT_THAT(missing->missing_pages, ElementsAre(3u));
  EXPECT_FALSE(missing->image_data_url.has_value());
  EXPECT_EQ(missing->page_index, 2u);
  // The chapter status moves on even though no page has been rendered yet.
  EXPECT_EQ(saved_chapter("m").status, "manual_rendered");

  // A compact file with nothing but comments counts as present but empty, so it gives an error and
  // not the reply for a missing translation.
  write_compact(1, "# only comments\n");
  EXPECT_EQ(render_manual_page(context, "m", 1).error(), "Manual translation page 2 has no valid block ids.");

  // The full translation JSON serves when there is no compact file; a broken one is named.
  fs::remove(compact_translation_path(dir, 1));
  ASSERT_TRUE(write_file(translation_full_write_path(dir, 1), "{\"translations\": 3}"));
  EXPECT_THAT(render_manual_page(context, "m", 1).error(),
              ::testing::StartsWith("Manual translation page 2 JSON parse failed: invalid type: integer `3`"));
  // An empty source text is accepted; the entry is matched by its id.
  ASSERT_TRUE(write_translation_payload(translation_full_write_path(dir, 1),
                                        {.translations = {{.id = "b001", .source_text = "", .translated_text = "ดี"}}}));
  // With the overlay switched off the page must carry no overlay path. The setting is written to
  // the settings file so that the next call runs with it.
  settings.render.debug_bbox_overlay = false;
  save_settings_file();
  auto rendered = render_manual_page(context, "m", 1);
  ASSERT_TRUE(rendered) << rendered.error();
  EXPECT_EQ(rendered->message, "Rendered manual page 2");
  EXPECT_EQ(rendered->rendered_pages, 1u);
  EXPECT_EQ(rendered->skipped_pages, 0u);
  EXPECT_EQ(rendered->page_index, 1u);
  EXPECT_FALSE(rendered->chapter.pages[1].bbox_debug_path.has_value());
  EXPECT_EQ(rendered->chapter.current_page, 1u);
  EXPECT_EQ(saved_chapter("m").pages[1].status, PageStatus::Rendered);
  EXPECT_THAT(recorder.events(), IsEmpty());
}

// The agent prompt command on a chapter saved in a temporary data folder.
class AgentPromptCommandTest : public TempDirTest {
 protected:
  // The chapter lies where the command looks for it, under data/chapters in the app folder. Its
  // status "completed" and its old update time differ from what the command writes, so any change
  // to the record shows.
  void SetUp() override {
    TempDirTest::SetUp();
    dirs.app_data_dir = root / "app";
    chapter_folder = root / "app" / "data" / "chapters" / "ch-1";
    ChapterMeta chapter{.chapter_id = "ch-1",
                        .source_url = "https://example.org/chapter/1",
                        .title = "Chapter 1",
                        .page_count = 3,
                        .status = "completed",
                        .created_at = "2024-01-01T00:00:00+00:00",
                        .updated_at = "2024-01-01T00:00:00+00:00"};
    ASSERT_TRUE(save_chapter(chapter_folder, chapter).has_value());
  }

  void write_settings(const AppSettings& settings) {
    ASSERT_TRUE(write_settings_file(*settings_path(dirs), settings).has_value());
  }

  // The clock is passed as a lambda that reads the member when it is called, so a test can move
  // the time between two calls by changing that member.
  Result<AgentPromptResult> create(std::string_view id = "ch-1", std::string_view target = "thai") {
    return create_agent_prompt({dirs, {}, store}, id, target, [this] { return now; });
  }

  AppDirs dirs;
  MemoryCredentialStore store;
  fs::path chapter_folder;
  // Five hours and 250 ms past midnight UTC, which the record must show as 05:00:00.250.
  SystemTime now = SystemTime(std::chrono::sys_days(std::chrono::year(2025) / 3 / 4)) + 5h + 250ms;
};

TEST_F(AgentPromptCommandTest, WritesThePromptAndMarksTheChapter) {
  AppSettings settings;
  settings.source_language = "Japanese";
  write_settings(settings);

  auto result = create();
  ASSERT_TRUE(result.has_value()) << result.error();
  const AgentPromptFolders folders{.chapter = path_text(chapter_folder),
                                   .compact_ocr = path_text(chapter_folder / kCompactOcrDir),
                                   .compact_translation = path_text(chapter_folder / kCompactTranslationDir),
                                   .translated_images = path_text(chapter_folder / kRenderedImageDir)};
  // The expected prompt is rebuilt from the returned chapter, the settings as read from disk and
  // the folder paths, so the test pins what goes into the prompt and not its wording.
  EXPECT_EQ(result->prompt,
            agent_prompt_text(result->chapter, read_settings({dirs, {}, store}).value(), folders, "thai"));
  const fs::path prompt_path = chapter_folder / "manual" / "agent_prompt.txt";
  EXPECT_EQ(result->prompt_path, path_text(prompt_path));
  EXPECT_EQ(read_file_bytes(prompt_path).value_or(""), result->prompt);
  EXPECT_EQ(result->message, "Agent prompt created.");
  // The reply's JSON begins with the chapter and ends with the message; the order of its fields is
  // part of what is checked.
  const std::string reply = json::to_compact(*result);
  EXPECT_TRUE(reply.starts_with(R"({"chapter":{"chapter_id":"ch-1",)")) << reply;
  EXPECT_TRUE(reply.ends_with(R"(,"message":"Agent prompt created."})")) << reply;
  EXPECT_TRUE(fs::is_directory(chapter_folder / kCompactOcrDir));
  EXPECT_TRUE(fs::is_directory(chapter_folder / kCompactTranslationDir));
  // The folder for rendered images is named in the prompt but is not created by this command.
  EXPECT_FALSE(fs::exists(chapter_folder / kRenderedImageDir));

  EXPECT_EQ(result->chapter.status, "manual_prompt_ready");
  EXPECT_EQ(result->chapter.target_language, "thai");
  EXPECT_EQ(result->chapter.updated_at, "2025-03-04T05:00:00.250+00:00");
  // The record is read back from disk, since the reply alone would not show that the change was
  // saved.
  const auto saved = read_chapter(chapter_folder);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->status, "manual_prompt_ready");
  EXPECT_EQ(saved->target_language, "thai");
  EXPECT_EQ(saved->updated_at, result->chapter.updated_at);
}

TEST_F(AgentPromptCommandTest, RepeatingGivesTheSamePromptAndALaterTime) {
  auto first = create();
  now += 1s;
  auto second = create();
  ASSERT_TRUE(first.has_value() && second.has_value());
  // The second run starts from a record whose status, language and update time the first run
  // changed, and none of that may alter the prompt.
  EXPECT_EQ(first->prompt, second->prompt);
  // The times are strings of one fixed format, so comparing them as text gives their order in
  // time: "00.250" sorts before "01.250".
  EXPECT_GT(second->chapter.updated_at, first->chapter.updated_at);
}

TEST_F(AgentPromptCommandTest, RefusedIdsAndMissingChaptersChangeNothing) {
  // This id would lead out of the chapters folder and back to an existing chapter by another path,
  // so it is refused for its form.
  auto bad = create("../ch-1");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("Invalid chapter id")) << bad.error();
  auto missing = create("nope");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(chapter_folder / "manual"));
  // Asking for an unknown chapter must not leave an empty folder behind.
  EXPECT_FALSE(fs::exists(chapter_folder.parent_path() / "nope"));
}

TEST_F(AgentPromptCommandTest, UnreadableSettingsFailBeforeAnyChange) {
  // The file is valid JSON with a null where a value is required, so it fails on the type and not
  // on the syntax.
  ASSERT_TRUE(write_file(*settings_path(dirs), "{\"model\": null}").has_value());
  auto result = create();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("invalid type: null")) << result.error();
  // The settings are read before the folder is made and before the status is saved, so both are
  // untouched.
  EXPECT_FALSE(fs::exists(chapter_folder / "manual"));
  EXPECT_EQ(read_chapter(chapter_folder)->status, "completed");
}

TEST_F(AgentPromptCommandTest, FailedPromptWriteKeepsTheSavedStatus) {
  // A folder in the place of the prompt file makes the write fail, while everything before it
  // succeeds.
  ASSERT_TRUE(create_dirs(chapter_folder / "manual" / "agent_prompt.txt").has_value());
  auto result = create();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Could not write " + (chapter_folder / "manual" / "agent_prompt.txt").string() +
                                ": Is a directory (os error 21)");
  // The record is saved before the prompt is written, and the failed write does not take the new
  // status back.
  EXPECT_EQ(read_chapter(chapter_folder)->status, "manual_prompt_ready");
}

TEST_F(AgentPromptCommandTest, ThePromptReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path elsewhere = root / "elsewhere.txt";
  ASSERT_TRUE(write_file(elsewhere, "keep me"));
  ASSERT_TRUE(create_dirs(chapter_folder / "manual"));
  // A plain write to this path would follow the link and overwrite the file outside the chapter.
  fs::create_symlink(elsewhere, chapter_folder / "manual" / "agent_prompt.txt");
  auto result = create();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_text_file(elsewhere).value(), "keep me");
  EXPECT_FALSE(fs::is_symlink(chapter_folder / "manual" / "agent_prompt.txt"));
  EXPECT_EQ(read_text_file(chapter_folder / "manual" / "agent_prompt.txt").value(), result->prompt);
}

}  // namespace
}  // namespace pw::testing
