// Files a helper reads and writes: only regular files, so a pipe or a device never blocks a
// helper, feeds it without end or is replaced by its output.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace pw::helpers {

// Fails with "Not a regular file" for a folder, pipe, device or socket, and with the operating
// system's description when the file cannot be looked at (missing, say). A look by path only,
// for the wording: the read that follows must open the file and check what it opened, as
// read_file_bytes does.
Status require_regular_file(const std::filesystem::path& path);

// Writes a helper's output file: its missing folders first, then the bytes through a temporary
// file in the same folder and a rename, so a full disk or a kill never leaves a half-written
// file in place of a good one. An existing path that is not a regular file is refused. The error
// is the description of the failed step.
Status write_output_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pw::helpers
