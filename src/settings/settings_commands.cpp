/*
 * Answers the front end's reads and saves of the settings. A read loads the stored settings, finds
 * out where the key comes from and builds a response with the key masked. A save merges the input
 * with the stored settings, stores a new key, writes the file and then answers through the same
 * read path, so its reply comes from a fresh read and not from the merged values.
 */
#include "settings/settings_commands.hpp"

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

// A key in the settings wins over GEMINI_API_KEY from the `.env` file or the environment; only
// that name is looked up, without the AI_ variant.
KeyReport key_report(const AppSettings& settings, const EnvFileValues& env_file, const Environment& environment) {
  if (settings.api_key && !is_blank(*settings.api_key)) return {mask_api_key(*settings.api_key), "settings"};
  if (auto key = env_value(env_file, environment, "GEMINI_API_KEY")) return {mask_api_key(*key), "dev_fallback"};
  return {std::nullopt, "missing"};
}

// Leaves the two paths empty; get_settings fills them in.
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
  r.render = s.render;
  return r;
}

}  // namespace

std::string mask_api_key(std::string_view key) {
  const std::u32string chars = utf8_to_utf32(trim(key));
  // Counting and cutting by code points keeps a multi-byte character whole. "abcdefghijklmn" gives
  // "abcdefg...klmn", while a key of 10 or fewer shows nothing of itself.
  if (chars.size() <= 10) return "saved";
  return utf32_to_utf8(chars.substr(0, 7)) + "..." + utf32_to_utf8(chars.substr(chars.size() - 4));
}

AppSettings merged_settings(const AppSettings& stored, const SettingsInput& input) {
  AppSettings s;
  s.api_key = trimmed_or_absent(input.api_key);
  // A blank or absent key means that the present one stays, so a saved key cannot be cleared this
  // way.
  if (!s.api_key) s.api_key = stored.api_key;
  s.ai_provider = "gemini";
  s.model = normalize_gemini_model(input.model);
  // Only an absent vision model keeps the stored one; a blank one becomes the default.
  s.vision_model = normalize_gemini_model(input.vision_model.value_or(stored.vision_model));
  // Needs the model normalised above, which joins the list if it is not the default.
  s.custom_builtin_models = normalize_custom_models(input.custom_builtin_models, s.model);
  s.custom_vision_models = normalize_custom_models(input.custom_vision_models, s.vision_model);
  // The input has no base URL and the stored one is not carried over: each merge puts the default
  // back.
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
  s.render = clamped_render_settings(input.render);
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
  // A failed read ends the command here, before the key or the file is touched.
  const AppSettings stored = TRY(read_settings(context));
  const AppSettings merged = merged_settings(stored, input);
  // Skipped for a blank key, so saving other settings does not need the credential store to accept
  // a write.
  if (auto new_key = trimmed_or_absent(input.api_key)) TRY(context.credentials.save_api_key(*new_key));
  const fs::path path = TRY(settings_path(context.dirs));
  TRY(write_settings_file(path, merged));
  return get_settings(context);
}

}  // namespace pw
