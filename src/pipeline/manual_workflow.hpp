// Translation by hand or by an outside agent: `prepare_manual_chapter` makes every page's OCR
// files, `create_agent_prompt` writes the instructions for an outside agent, then plain-text translation files (or full
// translation JSON files) written outside the program are rendered page by page (`render_manual_page`) or all at once
// (`render_manual_translations`). No AI request, no progress event, and no page is marked
// "failed": the first error rejects the call and leaves the chapter record as it was.
//
// Blocking operations for worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "core/time.hpp"
#include "records/chapter_record.hpp"
#include "settings/settings_context.hpp"

namespace pw {

struct ManualPrepareResult {
  ChapterMeta chapter;
  std::optional<std::string> prompt_path;
  std::string message;
};

struct ManualRenderResult {
  ChapterMeta chapter;
  uint64_t rendered_pages = 0;
  uint64_t skipped_pages = 0;           // pages not rendered, and rendered pages with missing block ids
  std::vector<uint64_t> missing_pages;  // 1-based numbers of pages without a translation file
  std::optional<std::string> image_data_url;
  std::optional<uint64_t> page_index;
  std::string message;
};

struct AgentPromptResult {
  ChapterMeta chapter;
  std::string prompt_path;
  std::string prompt;
  std::string message;
};

template <>
struct json::Record<AgentPromptResult> {
  static constexpr std::string_view name = "AgentPromptResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &AgentPromptResult::chapter),
      json::field("prompt_path", &AgentPromptResult::prompt_path),
      json::field("prompt", &AgentPromptResult::prompt),
      json::field("message", &AgentPromptResult::message),
  };
};

template <>
struct json::Record<ManualPrepareResult> {
  static constexpr std::string_view name = "ManualPrepareResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &ManualPrepareResult::chapter),
      json::field("prompt_path", &ManualPrepareResult::prompt_path),
      json::field("message", &ManualPrepareResult::message),
  };
};

template <>
struct json::Record<ManualRenderResult> {
  static constexpr std::string_view name = "ManualRenderResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &ManualRenderResult::chapter),
      json::field("rendered_pages", &ManualRenderResult::rendered_pages),
      json::field("skipped_pages", &ManualRenderResult::skipped_pages),
      json::field("missing_pages", &ManualRenderResult::missing_pages),
      json::field("image_data_url", &ManualRenderResult::image_data_url),
      json::field("page_index", &ManualRenderResult::page_index),
      json::field("message", &ManualRenderResult::message),
  };
};

// Creates the working folders, recognises pages without an OCR JSON file, rewrites every
// compact OCR text and marks the chapter "manual_ready".
Result<ManualPrepareResult> prepare_manual_chapter(const AppContext& context, std::string_view chapter_id,
                                                   std::string_view target_language);

// Creates the folders the agent works in, marks the chapter "manual_prompt_ready" (the target
// language stored as given) and writes the agent prompt. Errors: the texts of the chapter-id
// rule, `data_root`, `read_chapter`, `read_settings`, `save_chapter`, or the operating system's
// text of a folder or file that cannot be written. A failed prompt write leaves the chapter saved
// with its new status.
Result<AgentPromptResult> create_agent_prompt(const SettingsContext& context, std::string_view chapter_id,
                                              std::string_view target_language, const Clock& clock = system_now);

Result<ManualRenderResult> render_manual_page(const AppContext& context, std::string_view chapter_id,
                                              uint64_t page_index);

Result<ManualRenderResult> render_manual_translations(const AppContext& context, std::string_view chapter_id);

}  // namespace pw
