#include "settings/app_settings.hpp"

#include <mutex>

#include "core/files.hpp"
#include "core/text.hpp"
#include "settings/settings_normalizers.hpp"

namespace pw {
namespace {

// Serialises `settings.json` between readers (while they read, and while they move a key)
// and the writer. Not re-entrant: nothing calls `read_settings` while holding it.
std::mutex settings_file_mutex;

// The file's own text with both key members set to null (added when missing) and every
// other member as it stood, in its order.
Result<std::string> text_without_keys(std::string_view file_text) {
  const json::Value parsed = TRY(json::parse(file_text));
  json::Json document = json::to_json(parsed);
  document["api_key"] = nullptr;
  document["openai_api_key"] = nullptr;
  return json::dump_pretty(document);
}

// Stores the key found in the file and rewrites the file without it. A store that cannot be
// written leaves the file as it was; a failed rewrite only means the move is repeated.
void move_key_to_store(const fs::path& path, std::string_view file_text, const std::string& key,
                       CredentialStore& store) {
  if (!store.save_api_key(key)) return;
  if (auto text = text_without_keys(file_text)) (void)write_file_atomic(path, *text);
}

}  // namespace

Result<fs::path> settings_path(const AppDirs& dirs) {
  if (dirs.app_data_dir.empty()) return fail("Could not determine the application data directory");
  return dirs.app_data_dir / "settings.json";
}

Result<AppSettings> read_settings_file(const SettingsContext& context) {
  const fs::path path = TRY(settings_path(context.dirs));
  std::lock_guard lock(settings_file_mutex);
  if (!path_exists(path)) return normalized_settings(AppSettings{});
  const std::string text = TRY(read_text_file(path));
  AppSettings settings = normalized_settings(TRY(json::read<AppSettings>(text)));
  if (!settings.api_key || is_blank(*settings.api_key)) {
    settings.api_key = std::nullopt;
    return settings;
  }
  settings.api_key = std::string(trim(*settings.api_key));
  move_key_to_store(path, text, *settings.api_key, context.credentials);
  return settings;
}

std::optional<std::string> stored_api_key(CredentialStore& store) {
  auto key = store.read_api_key();
  if (!key || is_blank(*key)) return std::nullopt;
  return std::string(trim(*key));
}

Result<AppSettings> read_settings(const SettingsContext& context) {
  AppSettings settings = TRY(read_settings_file(context));
  if (!settings.api_key) settings.api_key = stored_api_key(context.credentials);
  return settings;
}

std::string settings_file_text(const AppSettings& settings) {
  AppSettings file = settings;
  file.api_key = std::nullopt;
  file.openai_api_key = std::nullopt;
  file.openai_model = std::nullopt;
  file.openai_api_base_url = std::nullopt;
  file.output_dir = std::nullopt;
  return json::to_pretty(file);
}

Status write_settings_file(const fs::path& path, const AppSettings& settings) {
  const std::string text = settings_file_text(settings);
  std::lock_guard lock(settings_file_mutex);
  TRY(create_dirs(path.parent_path()));
  return write_file_atomic(path, text);
}

}  // namespace pw
