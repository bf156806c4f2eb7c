#include "core/file_probe.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/files.hpp"
#include "core/open_dir.hpp"

namespace pw {
namespace {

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

FileProbe FileProbe::watched_listing() {
  FileProbe probe = listing();
  probe.watches_ = true;
  return probe;
}

// The folder and the name are cut from the text as it is: a refresh asks about many paths.
bool FileProbe::exists(const std::filesystem::path& path) const {
  const std::string_view text = path.native();
  const auto slash = text.rfind('/');
  if (!lists_ || slash == std::string_view::npos) return path_exists(path);
  return exists_in(slash == 0 ? text.substr(0, 1) : text.substr(0, slash), text.substr(slash + 1));
}

bool FileProbe::exists_in(std::string_view dir, std::string_view name) const {
  const auto joined = [&] {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path += '/';
    return std::filesystem::path(path.append(name));
  };
  if (!lists_ || dir.empty() || name.empty() || name == "." || name == "..") return path_exists(joined());
  const Folder& listed = folder(dir);
  if (!listed.listed) return path_exists(joined());
  return listed.watched ? listed.watched->names->contains(name) : listed.names.contains(name);
}

std::optional<FolderStamp> FileProbe::stamp(std::string_view dir) const {
  const auto known = folders_.find(dir);
  if (known == folders_.end() || !known->second.watched) return std::nullopt;
  return known->second.watched->stamp;
}

FolderLook FileProbe::look(std::string_view dir) const {
  if (!lists_ || dir.empty()) return {};
  const Folder& found = folder(dir);
  return {found.watched ? std::optional(found.watched->stamp) : std::nullopt, found.missing};
}

const FileProbe::Folder& FileProbe::folder(std::string_view dir) const {
  if (auto known = folders_.find(dir); known != folders_.end()) return known->second;
  Folder& found = folders_[std::string(dir)];
  if (watches_ && (found.watched = FolderWatches::shared().look(std::string(dir)))) {
    found.listed = true;
    return found;
  }
  OpenDir handle(::opendir(std::string(dir).c_str()));
  if (!handle) {
    // A missing folder holds nothing; one that cannot be read is looked into path by path.
    found.missing = errno == ENOENT || errno == ENOTDIR;
    found.listed = found.missing;
    return found;
  }
  errno = 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(handle.get())) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    if (entry_exists(handle.get(), *entry)) {
      found.text.append(entry->d_name).push_back('\0');
      ++count;
    }
    errno = 0;
  }
  found.listed = errno == 0;  // a listing cut short is not trusted
  if (!found.listed) return found;
  // The views are taken once the text has stopped growing.
  found.names.reserve(count);
  for (std::size_t at = 0; at < found.text.size();) {
    const std::size_t end = found.text.find('\0', at);
    found.names.emplace(std::string_view(found.text).substr(at, end - at));
    at = end + 1;
  }
  return found;
}

}  // namespace pw
