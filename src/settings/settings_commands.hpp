// The two settings commands: `get_settings` and `save_settings` with what the front end sends
// (`SettingsInput`) and gets back (`SettingsResponse`, the key only masked).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "settings/app_settings.hpp"
#include "settings/settings_context.hpp"

namespace pw {

struct SettingsInput {
  std::optional<std::string> api_key;
  std::string model;
  std::optional<std::string> vision_model;
  std::vector<std::string> custom_builtin_models;
  std::vector<std::string> custom_vision_models;
  std::string base_system_prompt;
  std::optional<std::string> custom_system_prompt;
  std::string target_language;
  std::string source_language;
  std::optional<std::string> ocr_text_note;
  double temperature = 0.5;
  std::string thinking_level;
  double vision_temperature = 0.5;
  std::string vision_thinking_level{DEFAULT_VISION_THINKING_LEVEL};
  RenderSettings render;
};

struct SettingsResponse {
  std::string ai_provider = "gemini";
  bool has_api_key = false;
  std::optional<std::string> masked_api_key;
  std::string api_key_source;  // "settings", "dev_fallback" or "missing"
  std::string model;
  std::string vision_model;
  std::vector<std::string> custom_builtin_models;
  std::vector<std::string> custom_vision_models;
  std::string api_base_url;
  std::string base_system_prompt;
  std::optional<std::string> output_dir;
  std::optional<std::string> custom_system_prompt;
  std::string target_language;
  std::string source_language;
  std::optional<std::string> ocr_text_note;
  double temperature = 0;
  std::string thinking_level;
  double vision_temperature = 0;
  std::string vision_thinking_level;
  RenderSettings render;
  std::string effective_output_dir;
  std::string settings_path;
};

template <>
struct json::Record<SettingsInput> {
  static constexpr std::string_view name = "SettingsInput";
  static constexpr bool array_form = true;
  static constexpr auto fields =
      json::fields(json::field("api_key", &SettingsInput::api_key), json::field("model", &SettingsInput::model),
                   json::field("vision_model", &SettingsInput::vision_model),
                   json::field("custom_builtin_models", &SettingsInput::custom_builtin_models, json::kDefaulted),
                   json::field("custom_vision_models", &SettingsInput::custom_vision_models, json::kDefaulted),
                   json::field("base_system_prompt", &SettingsInput::base_system_prompt),
                   json::field("custom_system_prompt", &SettingsInput::custom_system_prompt),
                   json::field("target_language", &SettingsInput::target_language),
                   json::field("source_language", &SettingsInput::source_language),
                   json::field("ocr_text_note", &SettingsInput::ocr_text_note),
                   json::field("temperature", &SettingsInput::temperature),
                   json::field("thinking_level", &SettingsInput::thinking_level),
                   json::field("vision_temperature", &SettingsInput::vision_temperature, json::kDefaulted),
                   json::field("vision_thinking_level", &SettingsInput::vision_thinking_level, json::kDefaulted),
                   json::flatten(&SettingsInput::render));
};

template <>
struct json::Record<SettingsResponse> {
  static constexpr std::string_view name = "SettingsResponse";
  static constexpr auto fields = json::fields(
      json::field("ai_provider", &SettingsResponse::ai_provider),
      json::field("has_api_key", &SettingsResponse::has_api_key),
      json::field("masked_api_key", &SettingsResponse::masked_api_key),
      json::field("api_key_source", &SettingsResponse::api_key_source), json::field("model", &SettingsResponse::model),
      json::field("vision_model", &SettingsResponse::vision_model),
      json::field("custom_builtin_models", &SettingsResponse::custom_builtin_models),
      json::field("custom_vision_models", &SettingsResponse::custom_vision_models),
      json::field("api_base_url", &SettingsResponse::api_base_url),
      json::field("base_system_prompt", &SettingsResponse::base_system_prompt),
      json::field("output_dir", &SettingsResponse::output_dir),
      json::field("custom_system_prompt", &SettingsResponse::custom_system_prompt),
      json::field("target_language", &SettingsResponse::target_language),
      json::field("source_language", &SettingsResponse::source_language),
      json::field("ocr_text_note", &SettingsResponse::ocr_text_note),
      json::field("temperature", &SettingsResponse::temperature),
      json::field("thinking_level", &SettingsResponse::thinking_level),
      json::field("vision_temperature", &SettingsResponse::vision_temperature),
      json::field("vision_thinking_level", &SettingsResponse::vision_thinking_level),
      json::flatten(&SettingsResponse::render),
      json::field("effective_output_dir", &SettingsResponse::effective_output_dir),
      json::field("settings_path", &SettingsResponse::settings_path));
};

// Keys of at most 10 characters give "saved"; longer ones their first 7 characters, "..."
// and their last 4 (characters are code points).
std::string mask_api_key(std::string_view key);

// The saved settings merged with the input under the save-time rules. The result's `api_key`
// is the input's trimmed key when it is not blank, else the stored one.
AppSettings merged_settings(const AppSettings& stored, const SettingsInput& input);

// The settings as read now, the key only masked with its source, and the two paths.
Result<SettingsResponse> get_settings(const SettingsContext& context);

// Stores a new key first (its failure fails the command and nothing is written), then
// replaces `settings.json` and answers as `get_settings`.
Result<SettingsResponse> save_settings(const SettingsContext& context, const SettingsInput& input);

}  // namespace pw
