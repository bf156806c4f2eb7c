// The private folder for the short-lived files of the repair and the vision fix (tile OCR
// results, crops of a page). Not the shared /tmp: there another user could guess a name, plant
// a symbolic link in its place or read a page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_dirs.hpp"
#include "core/result.hpp"

namespace pw {

// $XDG_RUNTIME_DIR/app.panelwright when XDG_RUNTIME_DIR is an absolute path, else
// app.panelwright/tmp in the user's cache folder ($XDG_CACHE_HOME, else $HOME/.cache).
Result<std::filesystem::path> private_temp_dir_path(const Environment& env);

// The folder above, created with mode 0700 (and its missing parents) when it does not exist.
// An existing entry is used only when it is a folder, not a symbolic link, owned by this user
// and of mode 0700; anything else is refused with a text that names the path and the reason.
Result<std::filesystem::path> private_temp_dir(const Environment& env);

// "{stem}_{pid}_{n}{extension}" with n counting the names this process made: short whatever
// the chapter, and never the same for two runs at once.
std::string unique_temp_file_name(std::string_view stem, std::string_view extension);

// Removes a temporary file when it is done with; a failure is ignored, the file staying private.
void discard_temp_file(const std::filesystem::path& path);

}  // namespace pw
