/*
 * Works out the folders the program uses from a snapshot of the environment and from what the
 * system says about the running process. The lookups take the environment or the AppDirs as an
 * argument, so only the snapshot and current_app_dirs read process state. A failure at any step is
 * returned to the caller, and data_root is the one function here that writes to disk.
 */
#include "core/app_dirs.hpp"

#include <unistd.h>

#include <optional>
#include <system_error>

#include "core/files.hpp"

extern char** environ;

namespace pw {

Environment process_environment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string line(*entry);
    const auto eq = line.find('=');
    // Splits at the first '=', so "A=b=c" gives A the value "b=c"; for a repeated name the first
    // entry stays.
    if (eq != std::string::npos) env.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return env;
}

Result<std::filesystem::path> app_data_dir_from(const Environment& env) {
  const auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
    const auto it = env.find(name);
    // An empty or relative value counts as unset: XDG_DATA_HOME=share falls through to HOME.
    if (it == env.end() || it->second.empty() || it->second[0] != '/') return std::nullopt;
    return std::filesystem::path(it->second);
  };
  if (auto xdg = absolute("XDG_DATA_HOME")) return *xdg / kAppIdentifier;
  if (auto home = absolute("HOME")) return *home / ".local" / "share" / kAppIdentifier;
  return fail("Could not determine the application data directory: neither XDG_DATA_HOME nor HOME is set");
}

Result<std::filesystem::path> app_data_root(const AppDirs& dirs) {
  // A relative folder would put the library under whatever the working folder is.
  if (!dirs.app_data_dir.is_absolute()) return fail("Could not determine the application data directory");
  return dirs.app_data_dir / "data";
}

Result<std::filesystem::path> data_root(const AppDirs& dirs) {
  const std::filesystem::path root = TRY(app_data_root(dirs));
  TRY(create_dirs(root / "chapters"));
  return root;
}

bool automation_mode(const Environment& environment) {
  const auto it = environment.find("PANELWRIGHT_AUTOMATION");
  return it != environment.end() && it->second == "1";
}

Result<AppDirs> current_app_dirs() {
  AppDirs dirs;
  dirs.app_data_dir = TRY(app_data_dir_from(process_environment()));
  std::error_code ec;
  // The link names the running executable however it was started, without relying on argv[0] or
  // PATH.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(error_text(ec));
  dirs.resource_dir = exe.parent_path();
  dirs.working_dir = std::filesystem::current_path(ec);
  if (ec) return fail(error_text(ec));
  return dirs;
}

}  // namespace pw
