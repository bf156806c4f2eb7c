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

#include "app/app_context.hpp"
#include "core/result.hpp"
#include "pipeline/page_run.hpp"
#include "records/lexiscan_command_line.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// `lexiscan` on the run's source image in `mode`, with the run's settings.
Status recognise_page(const PageRun& run, const std::filesystem::path& output,
                      std::string_view mode = kWholePageOcrMode);

// The command: recognise, translate and render one page. Like every page command, it is refused
// while another page command runs on the same chapter.
Result<ProcessPageResult> process_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index,
                                       std::string_view target_language, std::optional<double> temperature,
                                       std::optional<std::string> thinking_level);

// Translates the run's page from its OCR JSON, then renders it; `message` is the reply's and
// the "done" event's text.
Result<ProcessPageResult> translate_render_existing_ocr(PageRun run, const std::filesystem::path& ocr_path,
                                                        std::string_view target_language,
                                                        const std::optional<AiRuntimeOverrides>& overrides,
                                                        std::string message);

// The stages after a translation in hand (written by `translate_page`): the page recorded
// "translated", a save, then the render.
Result<ProcessPageResult> render_translated_page(PageRun run, const std::filesystem::path& ocr_path,
                                                 std::optional<AiTokenUsage> usage, std::string_view target_language,
                                                 std::string message);

// Renders the run's page from its OCR JSON and full translation JSON.
Result<ProcessPageResult> render_existing_translation(PageRun run, const std::filesystem::path& ocr_path,
                                                      const std::filesystem::path& translation_path,
                                                      std::string message);

}  // namespace pw
