// The page road: recognition with `lexiscan`, the compact OCR text, the translation step and
// the render with `inkpress`, saving the chapter record after each stage and sending progress.
// A failing step is recorded on the page ("failed" with its error) and answered as a normal
// reply with the source image; only an unreadable chapter, a bad page index, a failed save, or
// an unreadable reply image rejects the call.
//
// Blocking operations for worker threads; they never touch the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "app/app_context.hpp"
#include "records/chapter_record.hpp"
#include "settings/ai_config.hpp"

namespace pw {

inline constexpr std::string_view kPageIndexOutOfRange = "Page index out of range";

// The reply of the page commands; `chapter` is the record as the command holds it after its
// last save.
struct ProcessPageResult {
  ChapterMeta chapter;
  std::string image_data_url;
  uint64_t page_index = 0;
  std::string message;
};

template <>
struct json::Record<ProcessPageResult> {
  static constexpr std::string_view name = "ProcessPageResult";
  static constexpr auto fields = std::tuple{
      json::field("chapter", &ProcessPageResult::chapter),
      json::field("image_data_url", &ProcessPageResult::image_data_url),
      json::field("page_index", &ProcessPageResult::page_index),
      json::field("message", &ProcessPageResult::message),
  };
};

// The command: recognise, translate and render one page. Like every page command, it is refused
// while another page command runs on the same chapter.
Result<ProcessPageResult> process_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                       std::string_view target_language, std::optional<double> temperature,
                                       std::optional<std::string> thinking_level);

// Translates a page whose OCR JSON exists, then renders it; `message` is the reply's and the
// "done" event's text.
Result<ProcessPageResult> translate_render_existing_ocr(const AppContext& context, ChapterMeta chapter,
                                                        const std::filesystem::path& chapter_dir, uint64_t page_index,
                                                        const std::filesystem::path& ocr_path,
                                                        std::string_view target_language,
                                                        const std::optional<AiRuntimeOverrides>& overrides,
                                                        std::string message);

// Renders a page from its OCR JSON and full translation JSON.
Result<ProcessPageResult> render_existing_translation(const AppContext& context, ChapterMeta chapter,
                                                      const std::filesystem::path& chapter_dir, uint64_t page_index,
                                                      const std::filesystem::path& ocr_path,
                                                      const std::filesystem::path& translation_path,
                                                      std::string message);

// Records `error` on the page ("failed"), saves, and replies "Page {N} failed: {error}" with
// the source image.
Result<ProcessPageResult> mark_page_failed(const AppContext& context, ChapterMeta chapter,
                                           const std::filesystem::path& chapter_dir, uint64_t page_index,
                                           const std::filesystem::path& source_image, std::string error);

// A failed step: the "error" progress event with `event_message` (such as "OCR failed on page
// 3."), then `mark_page_failed`.
Result<ProcessPageResult> fail_page_step(const AppContext& context, ChapterMeta chapter,
                                         const std::filesystem::path& chapter_dir, uint64_t page_index,
                                         const std::filesystem::path& source_image, std::string_view event_message,
                                         std::string error);

}  // namespace pw
