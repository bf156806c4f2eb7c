// The developer fall-back `.env` (KEY=value lines) with the process environment behind it.
// The first `.env` found along the search path is the only one read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/app_dirs.hpp"

namespace pw {

using EnvFileValues = std::unordered_map<std::string, std::string>;

// The `.env` paths in search order: the working folder and up to 7 ancestors, the
// executable's folder and up to 11, the application-data folder, the resource folder and up
// to 9. On Linux the executable's folder is the resource folder. Empty folders give none.
std::vector<std::filesystem::path> env_file_candidates(const AppDirs& dirs);

// The lines of a `.env` text: trimmed, "#" lines and lines without "=" skipped, the key
// before the first "=", the value after it trimmed and stripped of surrounding '"'s.
EnvFileValues parse_env_text(std::string_view text);

// The first existing candidate, parsed; empty when none exists or it cannot be read as UTF-8.
EnvFileValues load_env(const AppDirs& dirs);

// The file's value when it has the name (even a blank one), else the process environment's;
// trimmed, and absent when blank.
std::optional<std::string> env_value(const EnvFileValues& file, const Environment& process, std::string_view name);

// "GEMINI_" + suffix when present, else "AI_" + suffix.
std::optional<std::string> env_value_for_provider(const EnvFileValues& file, const Environment& process,
                                                  std::string_view suffix);

}  // namespace pw
