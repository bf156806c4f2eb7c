/*
 * Works out what an AI request will use, from the settings with environment fall-backs for the key
 * and base URL. The shorter `ai_config` reads the settings and hands them to the longer one, which
 * copies them, then settles the key, then the URL, stopping at the first that is missing.
 * Overrides are laid over an existing config and leave its key and URL alone.
 */
#include "settings/ai_config.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "settings/env_file.hpp"
#include "settings/settings_normalizers.hpp"

namespace pw {

std::string_view provider_key(AiProvider) { return "gemini"; }

std::string_view provider_display_name(AiProvider) { return "Google Gemini"; }

AiConfig ai_config_from(const AppSettings& settings) {
  // The key stays empty here, and the provider keeps its default. Only an absent base prompt gets
  // the default; a stored empty one is kept.
  return AiConfig{
      .model = settings.model,
      .base_url = settings.api_base_url,
      .system_prompt = settings.base_system_prompt.value_or(std::string(DEFAULT_BASE_SYSTEM_PROMPT)),
      .source_language = settings.source_language,
      .thinking_level = settings.thinking_level,
      .custom_system_prompt = settings.custom_system_prompt,
      .ocr_text_note = settings.ocr_text_note,
      .temperature = settings.temperature,
  };
}

Result<AiConfig> ai_config(const SettingsContext& context) { return ai_config(context, TRY(read_settings(context))); }

Result<AiConfig> ai_config(const SettingsContext& context, const AppSettings& settings) {
  const EnvFileValues env_file = load_env(context.dirs);
  AiConfig config = ai_config_from(settings);

  // The settings' key wins over the environment's; a blank one counts as missing, so the fall-back
  // still applies.
  if (settings.api_key && !is_blank(*settings.api_key)) {
    config.api_key = std::string(trim(*settings.api_key));
  } else if (auto key = env_value(env_file, context.environment, "GEMINI_API_KEY")) {
    config.api_key = std::move(*key);
  } else {
    return fail(fmt::format("{} API key is missing. Open Settings and save your API key first.",
                            provider_display_name(config.provider)));
  }

  if (is_blank(config.base_url)) {
    config.base_url = env_value_for_provider(env_file, context.environment, "API_BASE_URL")
                          .value_or(std::string(DEFAULT_GEMINI_BASE_URL));
  }
  // Runs on stored and fall-back URLs alike, and the check after it also catches a URL that
  // normalises to blank.
  config.base_url = normalize_gemini_base_url(config.base_url);
  if (is_blank(config.base_url)) {
    return fail(fmt::format("{} API Base URL is missing. Open Settings and enter a base URL first.",
                            provider_display_name(config.provider)));
  }
  return config;
}

void apply_runtime_overrides(AiConfig& config, const std::optional<AiRuntimeOverrides>& overrides) {
  if (!overrides) return;
  // A blank model override is ignored, keeping the configured model.
  if (overrides->model && !is_blank(*overrides->model)) config.model = std::string(trim(*overrides->model));
  if (overrides->temperature) config.temperature = normalize_temperature(*overrides->temperature);
  if (overrides->thinking_level) config.thinking_level = normalize_thinking_level(*overrides->thinking_level);
}

}  // namespace pw
