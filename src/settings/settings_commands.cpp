#include "settings/settings_commands.hpp"

#include <algorithm>

#include "core/files.hpp"
#include "core/text.hpp"
#include "settings/env_file.hpp"
#include "settings/language_table.hpp"
#include "settings/settings_normalizers.hpp"

namespace pw {
namespace {

std::optional<std::string> trimmed_or_absent(const std::optional<std::string>& text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return std::string(trim(*text));
}

struct KeyReport {
  std::optional<std::string> masked;
  std::string source;
};

KeyReport key_report(const AppSettings& settings, const EnvFileValues& env_file, const Environment& environment) {
  if (settings.api_key && !is_blank(*settings.api_key)) return {mask_api_key(*settings.api_key), "settings"};
  if (auto key = env_value(env_file, environment, "GEMINI_API_KEY")) return {mask_api_key(*key), "dev_fallback"};
  return {std::nullopt, "missing"};
}

SettingsResponse response_from(const AppSettings& s, KeyReport key) {
  SettingsResponse r;
  r.ai_provider = "gemini";
  r.has_api_key = key.masked.has_value();
  r.masked_api_key = std::move(key.masked);
  r.api_key_source = std::move(key.source);
  r.model = s.model;
  r.vision_model = s.vision_model;
  r.custom_builtin_models = s.custom_builtin_models;
  r.custom_vision_models = s.custom_vision_models;
  r.api_base_url = s.api_base_url;
  r.base_system_prompt = s.base_system_prompt.value_or(std::string(DEFAULT_BASE_SYSTEM_PROMPT));
  r.output_dir = s.output_dir;
  r.custom_system_prompt = s.custom_system_prompt;
  r.target_language = s.target_language;
  r.source_language = s.source_language;
  r.ocr_text_note = s.ocr_text_note;
  r.temperature = s.temperature;
  r.thinking_level = s.thinking_level;
  r.vision_temperature = s.vision_temperature;
  r.vision_thinking_level = s.vision_thinking_level;
  r.min_font_size = s.min_font_size;
  r.max_font_size = s.max_font_size;
  r.font_scale = s.font_scale;
  r.line_spacing = s.line_spacing;
  r.text_weight = s.text_weight;
  r.group_text_blocks = s.group_text_blocks;
  r.debug_bbox_overlay = s.debug_bbox_overlay;
  r.grouping_aggressiveness = s.grouping_aggressiveness;
  r.text_fit_mode = s.text_fit_mode;
  r.render_cleanup_mode = s.render_cleanup_mode;
  r.text_outline_width = s.text_outline_width;
  r.text_outline_color = s.text_outline_color;
  return r;
}

}  // namespace

std::string mask_api_key(std::string_view key) {
  const std::u32string chars = utf8_to_utf32(trim(key));
  if (chars.size() <= 10) return "saved";
  return utf32_to_utf8(chars.substr(0, 7)) + "..." + utf32_to_utf8(chars.substr(chars.size() - 4));
}

AppSettings merged_settings(const AppSettings& stored, const SettingsInput& input) {
  AppSettings s;
  s.api_key = trimmed_or_absent(input.api_key);
  if (!s.api_key) s.api_key = stored.api_key;
  s.ai_provider = "gemini";
  s.model = normalize_gemini_model(input.model);
  s.vision_model = normalize_gemini_model(input.vision_model.value_or(stored.vision_model));
  s.custom_builtin_models = normalize_custom_models(input.custom_builtin_models, s.model);
  s.custom_vision_models = normalize_custom_models(input.custom_vision_models, s.vision_model);
  s.api_base_url = normalize_gemini_base_url(DEFAULT_GEMINI_BASE_URL);
  s.base_system_prompt = trimmed_or_absent(input.base_system_prompt).value_or(std::string(DEFAULT_BASE_SYSTEM_PROMPT));
  s.output_dir = std::nullopt;
  s.custom_system_prompt = trimmed_or_absent(input.custom_system_prompt);
  s.ocr_text_note = trimmed_or_absent(input.ocr_text_note);
  s.target_language = normalize_target_language(input.target_language);
  s.source_language = normalize_source_language(input.source_language);
  s.temperature = normalize_temperature(input.temperature);
  s.vision_temperature = normalize_temperature(input.vision_temperature);
  s.thinking_level = normalize_thinking_level(input.thinking_level);
  s.vision_thinking_level = normalize_vision_thinking_level(input.vision_thinking_level);
  s.min_font_size = std::clamp(input.min_font_size, 8.0, 72.0);
  s.max_font_size = std::clamp(input.max_font_size, s.min_font_size, 96.0);
  s.font_scale = std::clamp(input.font_scale, 0.5, 2.0);
  s.line_spacing = std::clamp(input.line_spacing, 0.8, 2.0);
  s.text_weight = normalize_text_weight(input.text_weight);
  s.group_text_blocks = input.group_text_blocks;
  s.debug_bbox_overlay = input.debug_bbox_overlay;
  s.grouping_aggressiveness = normalize_grouping_aggressiveness(input.grouping_aggressiveness);
  s.text_fit_mode = normalize_text_fit_mode(input.text_fit_mode);
  s.render_cleanup_mode = normalize_render_cleanup_mode(input.render_cleanup_mode);
  s.text_outline_width = std::clamp(input.text_outline_width, 0.0, 40.0);
  s.text_outline_color = normalize_hex_color(input.text_outline_color);
  s.openai_api_key = s.openai_model = s.openai_api_base_url = std::nullopt;
  return s;
}

Result<SettingsResponse> get_settings(const SettingsContext& context) {
  const AppSettings settings = TRY(read_settings(context));
  const EnvFileValues env_file = load_env(context.dirs);
  const fs::path root = TRY(data_root(context.dirs));
  const fs::path file = TRY(settings_path(context.dirs));
  SettingsResponse response = response_from(settings, key_report(settings, env_file, context.environment));
  response.effective_output_dir = path_text(root);
  response.settings_path = path_text(file);
  return response;
}

Result<SettingsResponse> save_settings(const SettingsContext& context, const SettingsInput& input) {
  const AppSettings stored = TRY(read_settings(context));
  const AppSettings merged = merged_settings(stored, input);
  if (auto new_key = trimmed_or_absent(input.api_key)) TRY(context.credentials.save_api_key(*new_key));
  const fs::path path = TRY(settings_path(context.dirs));
  TRY(write_settings_file(path, merged));
  return get_settings(context);
}

}  // namespace pw
