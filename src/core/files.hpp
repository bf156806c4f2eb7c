// File-system operations with errors as display texts ("No such file or directory (os error 2)").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.hpp"

namespace pw {

namespace fs = std::filesystem;

// "{description} (os error {code})", the display text of an operating-system error.
std::string os_error_text(int code);
std::string error_text(const std::error_code& ec);

// True when the entry's metadata can be read (symbolic links followed), whatever its kind.
bool path_exists(const fs::path& path);

// A path as text for records and messages: invalid UTF-8 replaced by U+FFFD.
std::string path_text(const fs::path& path);

Result<std::string> read_file_bytes(const fs::path& path);
// Reads the whole file and requires valid UTF-8.
Result<std::string> read_text_file(const fs::path& path);

// Writes straight over the file (creating it).
Status write_file(const fs::path& path, std::string_view data);

// Writes a temporary file unique to this writer in the same folder, flushes it to disk and
// renames it over the target, so readers see either the old or the new file, never a mix.
Status write_file_atomic(const fs::path& path, std::string_view data);

Status create_dirs(const fs::path& path);

}  // namespace pw
