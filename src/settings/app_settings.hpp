// The settings record `AppSettings` and its file `settings.json` in the application-data
// directory. Nothing is cached: every user calls `read_settings` when it needs the settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_dirs.hpp"
#include "core/json_record.hpp"
#include "core/result.hpp"
#include "records/inkpress_command_line.hpp"
#include "settings/settings_context.hpp"

namespace pw {

inline constexpr std::string_view DEFAULT_GEMINI_MODEL = "gemini-3.1-flash-lite";
inline constexpr std::string_view DEFAULT_BASE_SYSTEM_PROMPT =
    "You are a manga translator who understands the story context and translates naturally for comic dialogue.";
inline constexpr std::string_view DEFAULT_GEMINI_BASE_URL = "https://generativelanguage.googleapis.com/v1beta";
inline constexpr std::string_view DEFAULT_VISION_THINKING_LEVEL = "low";

struct AppSettings {
  std::string ai_provider = "gemini";
  std::optional<std::string> api_key;  // in memory only: the key from the credential store
  std::string model{DEFAULT_GEMINI_MODEL};
  std::string vision_model{DEFAULT_GEMINI_MODEL};
  std::vector<std::string> custom_builtin_models;
  std::vector<std::string> custom_vision_models;
  std::string api_base_url{DEFAULT_GEMINI_BASE_URL};
  std::optional<std::string> base_system_prompt{std::string(DEFAULT_BASE_SYSTEM_PROMPT)};
  std::optional<std::string> output_dir;
  std::optional<std::string> custom_system_prompt;
  std::string target_language = "Thai";
  std::string source_language = "English";
  std::optional<std::string> ocr_text_note;
  double temperature = 0.5;
  std::string thinking_level = "off";
  double vision_temperature = 0.5;
  std::string vision_thinking_level{DEFAULT_VISION_THINKING_LEVEL};
  RenderSettings render;
  std::optional<std::string> openai_api_key;       // older files: only moved to the store
  std::optional<std::string> openai_model;         // older files: ignored
  std::optional<std::string> openai_api_base_url;  // older files: ignored
};

// Every key may be missing (the default record's value); optional keys may be null.
template <>
struct json::Record<AppSettings> {
  static constexpr std::string_view name = "AppSettings";
  static constexpr auto fields =
      json::fields(json::field("ai_provider", &AppSettings::ai_provider, json::kDefaulted),
                   json::field("api_key", &AppSettings::api_key, json::kDefaulted),
                   json::field("model", &AppSettings::model, json::kDefaulted),
                   json::field("vision_model", &AppSettings::vision_model, json::kDefaulted),
                   json::field("custom_builtin_models", &AppSettings::custom_builtin_models, json::kDefaulted),
                   json::field("custom_vision_models", &AppSettings::custom_vision_models, json::kDefaulted),
                   json::field("api_base_url", &AppSettings::api_base_url, json::kDefaulted),
                   json::field("base_system_prompt", &AppSettings::base_system_prompt, json::kDefaulted),
                   json::field("output_dir", &AppSettings::output_dir, json::kDefaulted),
                   json::field("custom_system_prompt", &AppSettings::custom_system_prompt, json::kDefaulted),
                   json::field("target_language", &AppSettings::target_language, json::kDefaulted),
                   json::field("source_language", &AppSettings::source_language, json::kDefaulted),
                   json::field("ocr_text_note", &AppSettings::ocr_text_note, json::kDefaulted),
                   json::field("temperature", &AppSettings::temperature, json::kDefaulted),
                   json::field("thinking_level", &AppSettings::thinking_level, json::kDefaulted),
                   json::field("vision_temperature", &AppSettings::vision_temperature, json::kDefaulted),
                   json::field("vision_thinking_level", &AppSettings::vision_thinking_level, json::kDefaulted),
                   json::flatten(&AppSettings::render, json::kDefaulted),
                   json::field("openai_api_key", &AppSettings::openai_api_key, json::kDefaulted),
                   json::field("openai_model", &AppSettings::openai_model, json::kDefaulted),
                   json::field("openai_api_base_url", &AppSettings::openai_api_base_url, json::kDefaulted));
};

// `settings.json` in the application-data directory; creates nothing.
Result<std::filesystem::path> settings_path(const AppDirs& dirs);

// The loaded, migrated and normalised settings with the key from the credential store. A key
// found in the file is moved into the store and the file rewritten without it. No file
// reads as the default record. Errors: the file system's or the JSON reader's text, unchanged.
Result<AppSettings> read_settings(const SettingsContext& context);

// `read_settings` without asking the credential store: `api_key` is the key found in the file
// (moved into the store as there), or none.
Result<AppSettings> read_settings_file(const SettingsContext& context);

// The store's key, trimmed; none when it is blank or the store has none or fails.
std::optional<std::string> stored_api_key(CredentialStore& store);

// The file form: all 32 keys in order, the key fields and `output_dir` null, two-space
// indentation, no final line break.
std::string settings_file_text(const AppSettings& settings);

// Creates the folder and atomically replaces `settings.json` with `settings_file_text`, under
// the settings-file lock. Errors: the file system's text.
Status write_settings_file(const std::filesystem::path& path, const AppSettings& settings);

}  // namespace pw
