// `vision_fix_page`: corrects the translations of the OCR blocks the user selected by showing
// a vision-capable Gemini model a padded crop of the region around them, then renders the page
// again. Only translations are replaced; the page's blocks stay as they are.
//
// A blocking operation for worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/gemini_client.hpp"
#include "app/app_context.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "pipeline/page_processing.hpp"
#include "records/ocr_records.hpp"
#include "settings/ai_config.hpp"

namespace pw {

// The rectangle the user drew, in source-image pixels; passed to the crop helper unchecked.
struct SelectionBbox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// The command's arguments.
struct VisionFixRequest {
  std::string chapter_id;
  uint64_t page_index = 0;
  std::vector<std::string> selected_ids;
  SelectionBbox selection_bbox;
  std::string target_language;
  std::optional<std::string> vision_model;
  std::optional<double> temperature;
  std::optional<std::string> thinking_level;
};

template <>
struct json::Record<SelectionBbox> {
  static constexpr std::string_view name = "SelectionBbox";
  static constexpr bool array_form = true;
  static constexpr auto fields = std::tuple{json::field("x", &SelectionBbox::x), json::field("y", &SelectionBbox::y),
                                            json::field("w", &SelectionBbox::w), json::field("h", &SelectionBbox::h)};
};

template <>
struct json::Record<VisionFixRequest> {
  static constexpr std::string_view name = "VisionFixRequest";
  static constexpr auto fields = std::tuple{
      json::field("chapterId", &VisionFixRequest::chapter_id),
      json::field("pageIndex", &VisionFixRequest::page_index),
      json::field("selectedIds", &VisionFixRequest::selected_ids),
      json::field("selectionBbox", &VisionFixRequest::selection_bbox),
      json::field("targetLanguage", &VisionFixRequest::target_language),
      json::field("visionModel", &VisionFixRequest::vision_model),
      json::field("temperature", &VisionFixRequest::temperature),
      json::field("thinkingLevel", &VisionFixRequest::thinking_level),
  };
};

// "manga_vision_fix_page_{NNN}_{pid}_{n}.png" in the private temporary folder.
std::string vision_crop_file_name(uint64_t page_index);

// Runs `snipframe` on the selection. Errors: the outcome rule of the crop helper.
Status run_crop_region(const AppContext& context, const std::filesystem::path& source_image,
                       const std::filesystem::path& crop, const SelectionBbox& selection);

// One vision request with the crop as inline PNG data, retried once without thinking when the
// thinking settings are refused; a first failure that names images gets a hint about vision
// models. The reply must answer only the selected blocks.
Result<AiTranslationResult> request_gemini_native_vision_fix(const AiConfig& config, std::string_view system_text,
                                                             std::string_view user_text,
                                                             const std::filesystem::path& crop,
                                                             std::span<const OcrBlock> selected,
                                                             const HttpTimeouts& timeouts = {});

Result<ProcessPageResult> vision_fix_page(const AppContext& context, const VisionFixRequest& request);

}  // namespace pw
