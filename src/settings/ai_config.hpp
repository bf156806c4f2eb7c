// The effective configuration of one AI request, built from the settings, the saved key and
// the `.env` fall-back, and the per-command overrides laid over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_dirs.hpp"
#include "core/result.hpp"
#include "settings/app_settings.hpp"
#include "settings/settings_context.hpp"

namespace pw {

struct AppSettings;

// The system has one provider kind.
enum class AiProvider { Gemini };

// "gemini": written into `AiTokenUsage::provider`.
std::string_view provider_key(AiProvider provider);
// "Google Gemini": used in messages.
std::string_view provider_display_name(AiProvider provider);

struct AiConfig {
  std::string api_key;  // trimmed; never blank when built by `ai_config`
  std::string model;
  std::string base_url;  // normalised, never blank when built by `ai_config`
  std::string system_prompt;
  std::string source_language;
  std::string thinking_level;                       // "off", "low", "medium" or "high"
  std::optional<std::string> custom_system_prompt;  // as stored; blank counts as absent
  std::optional<std::string> ocr_text_note;         // as stored; blank counts as absent
  double temperature = 0.5;
  AiProvider provider = AiProvider::Gemini;
};

struct AiRuntimeOverrides {
  std::optional<double> temperature;
  std::optional<std::string> model;
  std::optional<std::string> thinking_level;
};

// The request as the settings hold it: no API key, the stored base URL, the default base
// prompt when the settings hold none.
AiConfig ai_config_from(const AppSettings& settings);

// Reads the settings and `.env` afresh. Errors: the settings reader's text, then
// "Google Gemini API key is missing. ..." and "Google Gemini API Base URL is missing. ...".
Result<AiConfig> ai_config(const SettingsContext& context);
// The same from settings already read; only `.env` is read afresh.
Result<AiConfig> ai_config(const SettingsContext& context, const AppSettings& settings);

// A non-blank model is used trimmed as given; temperature and thinking level are normalised.
void apply_runtime_overrides(AiConfig& config, const std::optional<AiRuntimeOverrides>& overrides);

}  // namespace pw
