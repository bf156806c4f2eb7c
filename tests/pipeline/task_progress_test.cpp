/*
 * Checks the progress numbers computed for a chapter task, the JSON payload made from them, and
 * how they are sent. chapter_of builds chapters whose recorded statuses and page count can
 * disagree, and task_progress_event turns such a chapter plus a page index and stage into an
 * event. The last test goes through emit_task_progress, which hands the payload to the context's
 * event sink and must not let a failing or unset sink disturb the caller.
 */
#include "pipeline/task_progress.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

namespace pw {
namespace {

// page_count is taken separately from the list, so a test can claim more or fewer pages than it
// records.
ChapterMeta chapter_of(std::vector<PageStatus> statuses, uint64_t page_count) {
  ChapterMeta chapter{.chapter_id = "ch", .page_count = page_count};
  for (uint64_t i = 0; i < statuses.size(); ++i) chapter.pages.push_back(MangaPage{.index = i, .status = statuses[i]});
  return chapter;
}

struct PercentCase {
  const char* what;
  std::vector<PageStatus> statuses;
  uint64_t page_count;
  uint64_t page_index;
  const char* stage;
  uint64_t expected_page_count;
  uint64_t expected_weight;
  uint64_t expected_overall;
};

TEST(TaskProgressTest, PercentagesFollowTheStageAndTheRecordedStatuses) {
  using enum PageStatus;
  // The overall figure is the stage weight of the current page plus the status weights of the
  // others, divided by the page count. In the first case that is (100 + 80 + 0) / 3 = 60, with
  // OcrDone ignored because page 1 is current. The divisor is the larger of page_count and the
  // list length, and at least 1, so an empty chapter never divides by zero.
  const PercentCase cases[] = {
      {"worked example", {Rendered, OcrDone, Pending}, 3, 1, "render", 3, 80, 60},
      {"rounds 8.75 up", {Pending, Pending, Pending, Pending}, 4, 0, "translate", 4, 35, 9},
      {"a half rounds away from zero", {Downloaded, Pending}, 2, 1, "translate", 2, 35, 23},
      {"empty chapter counts one page", {}, 0, 0, "translate", 1, 35, 35},
      {"empty chapter, index past it", {}, 0, 1, "ocr", 1, 10, 0},
      {"page_count beyond the list counts 0", std::vector<PageStatus>(8, Rendered), 10, 0, "ocr", 10, 10, 71},
      {"the index may be a counted position without a page", std::vector<PageStatus>(8, Rendered), 10, 9, "done", 10,
       100, 90},
      {"the list may be longer than page_count", {Rendered, Rendered}, 1, 0, "error", 2, 100, 100},
      {"the current page counts its stage, not its status", {Rendered, Rendered}, 2, 1, "render", 2, 80, 90},
      {"failed counts as finished", {Failed, Translated}, 2, 1, "ocr", 2, 10, 55},
      {"unknown stage weighs 0", {Rendered, Pending}, 2, 1, "Render", 2, 0, 50},
      {"crop and vision", {Pending}, 1, 0, "vision", 1, 35, 35},
  };
  for (const auto& c : cases) {
    const TaskProgressEvent event =
        task_progress_event(chapter_of(c.statuses, c.page_count), c.page_index, c.stage, "Label", "Message", false);
    EXPECT_EQ(event.page_count, c.expected_page_count) << c.what;
    EXPECT_EQ(event.page_weight_percent, c.expected_weight) << c.what;
    EXPECT_EQ(event.overall_percent, c.expected_overall) << c.what;
  }
}

TEST(TaskProgressTest, OnlyDoneAndErrorEndTheTask) {
  // Stage names match exactly: an empty one and upper-case DONE leave the task active.
  for (const char* stage : {"ocr", "crop", "vision", "translate", "render", "", "DONE"}) {
    EXPECT_TRUE(task_progress_event(ChapterMeta{}, 0, stage, "", "", false).active) << stage;
  }
  for (const char* stage : {"done", "error"}) {
    EXPECT_FALSE(task_progress_event(ChapterMeta{}, 0, stage, "", "", false).active) << stage;
  }
}

TEST(TaskProgressTest, PayloadHasTheTenCamelCaseKeysInOrder) {
  ChapterMeta chapter = chapter_of({PageStatus::Rendered, PageStatus::OcrDone, PageStatus::Pending}, 3);
  chapter.chapter_id = "my-chapter";
  const auto event = task_progress_event(chapter, 1, "render", "Rendering", "Drawing.", true);
  // Comparing the whole text fixes the key order as well as the values, which a comparison of
  // parsed objects could miss.
  EXPECT_EQ(json::to_compact(event),
            R"({"active":true,"chapterId":"my-chapter","pageIndex":1,"pageCount":3,"stage":"render",)"
            R"("stageLabel":"Rendering","pageWeightPercent":80,"overallPercent":60,"indeterminate":true,)"
            R"("message":"Drawing."})");
}

TEST(TaskProgressTest, EmitSendsTaskProgressAndSurvivesAFailingSink) {
  AppContext context;
  std::vector<std::string> names;
  context.events = [&](const std::string& name, const json::Json& payload) {
    names.push_back(name);
    EXPECT_EQ(payload["stage"], "ocr");
    EXPECT_EQ(payload.begin().key(), "active") << "the sink sees the keys in their order";
    // Thrown after the name is recorded, so the test can tell that the sink was reached and that
    // its exception stayed inside emit_task_progress.
    throw std::runtime_error("window closed");
  };
  EXPECT_NO_THROW(emit_task_progress(context, ChapterMeta{}, 0, "ocr", "OCR", "Reading text with OCR.", false));
  EXPECT_EQ(names, std::vector<std::string>{"task-progress"});

  // Calling an empty std::function throws std::bad_function_call, so a context without a sink
  // needs handling too.
  context.events = nullptr;
  EXPECT_NO_THROW(emit_task_progress(context, ChapterMeta{}, 0, "ocr", "OCR", "", false));
}

}  // namespace
}  // namespace pw
