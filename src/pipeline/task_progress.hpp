// The "task-progress" event: where a page command stands, with the weight of its stage and a
// chapter-wide percentage computed from every page's recorded status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/app_context.hpp"
#include "core/json_record.hpp"
#include "records/chapter_record.hpp"

namespace pw {

inline constexpr std::string_view kTaskProgressEventName = "task-progress";

struct TaskProgressEvent {
  bool active = false;
  std::string chapter_id;
  uint64_t page_index = 0;
  uint64_t page_count = 1;
  std::string stage;
  std::string stage_label;
  uint64_t page_weight_percent = 0;  // 0-100
  uint64_t overall_percent = 0;      // 0-100
  bool indeterminate = false;
  std::string message;
};

template <>
struct json::Record<TaskProgressEvent> {
  static constexpr std::string_view name = "TaskProgressEvent";
  static constexpr auto fields = std::tuple{
      json::field("active", &TaskProgressEvent::active),
      json::field("chapterId", &TaskProgressEvent::chapter_id),
      json::field("pageIndex", &TaskProgressEvent::page_index),
      json::field("pageCount", &TaskProgressEvent::page_count),
      json::field("stage", &TaskProgressEvent::stage),
      json::field("stageLabel", &TaskProgressEvent::stage_label),
      json::field("pageWeightPercent", &TaskProgressEvent::page_weight_percent),
      json::field("overallPercent", &TaskProgressEvent::overall_percent),
      json::field("indeterminate", &TaskProgressEvent::indeterminate),
      json::field("message", &TaskProgressEvent::message),
  };
};

// "ocr" and "crop" 10, "vision" and "translate" 35, "render" 80, "done" and "error" 100,
// anything else 0; compared exactly.
unsigned stage_weight(std::string_view stage);
// "pending" 0, "downloaded" 10, "ocr_done" 35, "translated" 80, "rendered" and "failed" 100.
unsigned status_weight(PageStatus status);

// The event for the chapter as the caller holds it: the page at `page_index` counts with the
// stage's weight, every other page with its status's, and positions that `page_count` names
// beyond the page list with 0.
TaskProgressEvent task_progress_event(const ChapterMeta& chapter, uint64_t page_index, std::string_view stage,
                                      std::string_view stage_label, std::string_view message, bool indeterminate);

// Sends `task_progress_event` as "task-progress" through the context's event sink, if any; a
// failed send is ignored.
void emit_task_progress(const AppContext& context, const ChapterMeta& chapter, uint64_t page_index,
                        std::string_view stage, std::string_view stage_label, std::string_view message,
                        bool indeterminate);

}  // namespace pw
