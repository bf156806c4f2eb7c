/*
 * Reduces a file's stat result to a comparable identity, with both path lookups ending in the same
 * conversion, and judges whether its change time is old enough to rely on.
 */
#include "core/file_identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace pw {
namespace {

int64_t nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

}  // namespace

FileIdentity file_identity(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_ctim),
                      nanoseconds(status.st_mtim)};
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  return file_identity_at(AT_FDCWD, path.c_str());
}

std::optional<FileIdentity> file_identity_at(int dir_fd, const char* path) {
  struct stat st;
  if (::fstatat(dir_fd, path, &st, 0) != 0) return std::nullopt;
  return file_identity(st);
}

bool settled(const FileIdentity& identity, std::chrono::system_clock::time_point taken_at) {
  const std::chrono::system_clock::time_point changed{
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds{identity.changed_ns})};
  // The bound is inclusive: a change at 10.0 s is settled at 12.0 s but not at 11.9 s, and a
  // change time ahead of `taken_at` is not settled.
  return changed + kSettledFor <= taken_at;
}

}  // namespace pw
