/*
 * Finds one `.env` file and answers name lookups from it, with the process environment as the
 * second source. load_env walks the candidate paths in order and parses the first that exists into
 * a map; env_value then searches that map before the environment. Nothing is cached here, so a
 * caller loads once and passes the map on.
 */
#include "settings/env_file.hpp"

#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {
namespace {

// The folder and its ancestors, nearest first, at most `count` folders.
void add_chain(std::vector<fs::path>& out, const fs::path& start, int count) {
  if (start.empty()) return;
  fs::path folder = start.lexically_normal();
  // A trailing slash leaves an empty last name, and the parent of "a/b/" is "a/b" again, which
  // would spend one of the `count` steps on the same folder. A root such as "/" has no relative
  // part and stays.
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // "a/b/"
  for (int i = 0; i < count; ++i) {
    out.push_back(folder / ".env");
    const fs::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return;
    folder = parent;
  }
}

std::string_view strip_quotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

}  // namespace

std::vector<fs::path> env_file_candidates(const AppDirs& dirs) {
  std::vector<fs::path> candidates;
  add_chain(candidates, dirs.working_dir, 8);
  add_chain(candidates, dirs.resource_dir, 12);  // the executable's folder
  add_chain(candidates, dirs.app_data_dir, 1);
  add_chain(candidates, dirs.resource_dir, 10);
  return candidates;
}

EnvFileValues parse_env_text(std::string_view text) {
  EnvFileValues values;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // npos + 1 would wrap to 0 and read the same line for ever, so a last line without a newline
    // empties the text instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // A repeated key keeps its last value.
    values.insert_or_assign(std::string(trim(line.substr(0, eq))),
                            std::string(strip_quotes(trim(line.substr(eq + 1)))));
  }
  return values;
}

EnvFileValues load_env(const AppDirs& dirs) {
  for (const auto& candidate : env_file_candidates(dirs)) {
    if (!path_exists(candidate)) continue;
    auto text = read_text_file(candidate);
    return text ? parse_env_text(*text) : EnvFileValues{};
  }
  return {};
}

std::optional<std::string> env_value(const EnvFileValues& file, const Environment& process, std::string_view name) {
  const std::string key(name);
  std::string_view value;
  // A process variable that is not valid UTF-8 counts as missing.
  if (const auto found = file.find(key); found != file.end()) {
    value = found->second;
  } else if (const auto variable = process.find(key); variable != process.end() && is_valid_utf8(variable->second)) {
    value = variable->second;
  }
  value = trim(value);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_value_for_provider(const EnvFileValues& file, const Environment& process,
                                                  std::string_view suffix) {
  // Each name goes through both sources before the next is tried: GEMINI_MODEL in the environment
  // wins over AI_MODEL in the file.
  if (auto gemini = env_value(file, process, "GEMINI_" + std::string(suffix))) return gemini;
  return env_value(file, process, "AI_" + std::string(suffix));
}

}  // namespace pw
