// Where the program keeps and finds its files. Passed to every operation that needs a
// folder, so tests run against temporary folders.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/result.hpp"

namespace pw {

using Environment = std::map<std::string, std::string>;

// A copy of the process environment.
Environment process_environment();

struct AppDirs {
  std::filesystem::path app_data_dir;  // $XDG_DATA_HOME/app.panelwright
  std::filesystem::path resource_dir;  // the folder of the executable
  std::filesystem::path working_dir;   // the current directory at start
};

inline constexpr const char* kAppIdentifier = "app.panelwright";

// The per-user application-data directory: $XDG_DATA_HOME, else $HOME/.local/share, then the
// identifier. Fails when neither variable is set to an absolute path.
Result<std::filesystem::path> app_data_dir_from(const Environment& env);

// "data" in the application-data directory, where the chapters live; creates nothing. Fails with
// "Could not determine the application data directory" when that directory is empty or relative.
Result<std::filesystem::path> app_data_root(const AppDirs& dirs);
// The data root after creating its "chapters" folder.
Result<std::filesystem::path> data_root(const AppDirs& dirs);

// Test automation (PANELWRIGHT_AUTOMATION=1): the only mode in which the program takes
// anything from its working folder or a loopback chapter-source address.
bool automation_mode(const Environment& environment);

// The folders of this process: data dir from the environment, the executable's folder, the cwd.
Result<AppDirs> current_app_dirs();

}  // namespace pw
