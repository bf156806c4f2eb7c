/*
 * Computes one percentage for a chapter from the stage of the current page and the recorded
 * statuses of the others, and sends it as an event. Sending checks for a sink first, so no event
 * is built when nobody listens. Nothing is kept between calls: the figure is as fresh as the
 * chapter passed in.
 */
#include "pipeline/task_progress.hpp"

#include <algorithm>
#include <cmath>

namespace pw {

unsigned stage_weight(std::string_view stage) {
  if (stage == "ocr" || stage == "crop") return 10;
  if (stage == "vision" || stage == "translate") return 35;
  if (stage == "render") return 80;
  if (stage == "done" || stage == "error") return 100;
  return 0;
}

unsigned status_weight(PageStatus status) {
  switch (status) {
    case PageStatus::Pending: return 0;
    case PageStatus::Downloaded: return 10;
    case PageStatus::OcrDone: return 35;
    case PageStatus::Translated: return 80;
    case PageStatus::Rendered:
    case PageStatus::Failed: return 100;
  }
  // Reached by a value that no case names; it counts as not started.
  return 0;
}

TaskProgressEvent task_progress_event(const ChapterMeta& chapter, uint64_t page_index, std::string_view stage,
                                      std::string_view stage_label, std::string_view message, bool indeterminate) {
  // The 1 keeps a chapter without pages from dividing by zero below.
  const uint64_t page_count = std::max<uint64_t>({chapter.pages.size(), chapter.page_count, 1});
  const unsigned weight = stage_weight(stage);
  // Positions past the page list count 0, so only the listed pages are walked.
  uint64_t sum = page_index < page_count ? weight : 0;
  for (uint64_t i = 0; i < chapter.pages.size(); ++i) {
    // The current page is already in the sum through its stage, so its recorded status must not
    // count again.
    if (i != page_index) sum += status_weight(chapter.pages[i].status);
  }
  // With four pages, the current one at "translate" and the others rendered, pending and pending,
  // the sum is 35 + 100 = 135, and 135 / 4 = 33.75 rounds to 34.
  const double overall = std::round(static_cast<double>(sum) / static_cast<double>(page_count));
  return TaskProgressEvent{
      .active = stage != "done" && stage != "error",
      .chapter_id = chapter.chapter_id,
      .page_index = page_index,
      .page_count = page_count,
      .stage = std::string(stage),
      .stage_label = std::string(stage_label),
      .page_weight_percent = weight,
      .overall_percent = static_cast<uint64_t>(std::min(overall, 100.0)),
      .indeterminate = indeterminate,
      .message = std::string(message),
  };
}

void emit_task_progress(const AppContext& context, const ChapterMeta& chapter, uint64_t page_index,
                        std::string_view stage, std::string_view stage_label, std::string_view message,
                        bool indeterminate) {
  if (!context.events) return;
  const json::Json payload =
      json::to_json(task_progress_event(chapter, page_index, stage, stage_label, message, indeterminate));
  context.emit(std::string(kTaskProgressEventName), payload);
}

}  // namespace pw
