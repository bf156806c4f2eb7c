#include "core/file_probe.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/files.hpp"

namespace pw {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// An entry exists for `stat` unless it is a link whose target does not; an entry of unknown
// type is asked about.
bool entry_exists(DIR* dir, const dirent& entry) {
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return true;
  struct stat st;
  return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0;
}

}  // namespace

FileProbe FileProbe::listing() {
  FileProbe probe;
  probe.lists_ = true;
  return probe;
}

bool FileProbe::exists(const std::filesystem::path& path) const {
  if (!lists_ || !path.has_filename()) return path_exists(path);
  const Folder& listed = folder(path.parent_path());
  if (!listed.listed) return path_exists(path);
  return listed.names.contains(path.filename().native());
}

const FileProbe::Folder& FileProbe::folder(const std::filesystem::path& dir) const {
  auto [at, added] = folders_.try_emplace(dir.native());
  Folder& found = at->second;
  if (!added) return found;
  std::unique_ptr<DIR, DirCloser> handle(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) {
    // A missing folder holds nothing; one that cannot be read is looked into path by path.
    found.listed = errno == ENOENT || errno == ENOTDIR;
    return found;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(handle.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (entry_exists(handle.get(), *entry)) found.names.emplace(entry->d_name);
    errno = 0;
  }
  found.listed = errno == 0;  // a listing cut short is not trusted
  if (!found.listed) found.names.clear();
  return found;
}

}  // namespace pw
