// Shows a folder or a link with the desktop's default application: "gio open <target>".
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace pw {

struct SystemOpener {
  std::filesystem::path program{"/usr/bin/gio"};
};

// Runs the opener on one target and waits for it. Fails with the system's error text when it
// cannot be started; `succeeded` tells whether it exited with status 0.
struct OpenerRun {
  bool succeeded = false;
};
Result<OpenerRun> run_opener(const SystemOpener& opener, std::string_view target);

// Creates the folder (with its parents) and opens it.
Status open_folder(const SystemOpener& opener, const std::filesystem::path& folder);

}  // namespace pw
