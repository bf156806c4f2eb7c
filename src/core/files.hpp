// File-system operations with errors as display texts ("No such file or directory (os error 2)").
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "core/file_identity.hpp"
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

// The readers refuse what is not a regular file (a FIFO would block, a device never end) and
// a file larger than their limit, so a broken or hostile file cannot hang or exhaust memory.
// Page images stay below the downloads' 200 MiB; record and text files far below 64 MiB.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;

Result<std::string> read_file_bytes(const fs::path& path, std::size_t max_bytes = kMaxFileBytes);
// `bytes` when they are valid UTF-8; the readers' error otherwise.
Result<std::string> valid_utf8(std::string bytes);
// Reads the whole file and requires valid UTF-8.
Result<std::string> read_text_file(const fs::path& path, std::size_t max_bytes = kMaxTextFileBytes);
// The same for `path` relative to the folder open as `dir_fd`; `identity` is set to the file's
// as it was opened, before the read.
Result<std::string> read_text_file_at(int dir_fd, const char* path, FileIdentity& identity,
                                      std::size_t max_bytes = kMaxTextFileBytes);

// Writes all of `data` to the descriptor, resuming after short writes and interruptions.
Status write_all_to(int fd, std::string_view data);

// Writes straight over the file (creating it). Errors: "Could not write {file}: {error}".
Status write_file(const fs::path& path, std::string_view data);

// Writes a temporary file unique to this writer in the same folder, flushes it to disk and
// renames it over the target, so readers see either the old or the new file, never a mix.
// Errors: "Could not write {file}: {error}".
Status write_file_atomic(const fs::path& path, std::string_view data);
// The same for a file made of `pieces` one after another, written as they are, not joined first.
Status write_file_atomic(const fs::path& path, std::span<const std::string_view> pieces);

// Removes the temporary files that `write_file_atomic` in the process `pid` left beside `path`
// because that process ended before its rename.
void remove_atomic_write_leftovers(const fs::path& path, long pid);

// Errors: "Could not create folder {folder}: {error}".
Status create_dirs(const fs::path& path);

}  // namespace pw
