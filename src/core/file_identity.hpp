// What tells one version of a file from another without reading it: its device, inode, size
// and change and modification times. A file whose last change came at least `kSettledFor`
// before its identity was taken keeps that identity until it changes: any later change, in
// place or by replacement, has a later change time, whatever the file system's time
// granularity. A file changed more recently may change again within the same time step.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace pw {

inline constexpr std::chrono::seconds kSettledFor{2};

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t changed_ns = 0;
  int64_t modified_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, links followed; none when it cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);
// The same at `path` relative to the folder open as `dir_fd`.
std::optional<FileIdentity> file_identity_at(int dir_fd, const char* path);
FileIdentity file_identity(const struct stat& status);

// Whether the identity, taken at `taken_at` or later, holds until the file changes.
bool settled(const FileIdentity& identity, std::chrono::system_clock::time_point taken_at);

}  // namespace pw
