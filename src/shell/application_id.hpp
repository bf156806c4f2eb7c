// The desktop application id, one per library: a second start on the same application-data
// folder finds the running window by it and brings that window to the front, while programs
// on other libraries (a test's own folders) run side by side.
#pragma once

#include <filesystem>
#include <string>

namespace pw::shell {

// "app.panelwright" for the library at $HOME/.local/share; for any other folder the same
// with a suffix made from the folder's path, so that each library has a name of its own.
std::string application_id(const std::filesystem::path& app_data_dir, const std::filesystem::path& home);

}  // namespace pw::shell
