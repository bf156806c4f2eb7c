// Whether files exist, as `path_exists` says: looked up on the disk one at a time, or, for a
// pass over many files of few folders (a chapter's refresh), from one listing of each folder
// taken the first time a path in it is asked about, or kept between passes by a watch.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/folder_watch.hpp"

namespace pw {

// How a listing probe found a folder: watched, with the look's stamp; missing; or neither.
struct FolderLook {
  std::optional<FolderStamp> watched;
  bool missing = false;
  bool operator==(const FolderLook&) const = default;
};

class FileProbe {
 public:
  // Looks at the disk for every path.
  FileProbe() = default;
  // Lists each folder once.
  static FileProbe listing();
  // Lists each folder once, from the listing kept by `FolderWatches::shared()` where it keeps one.
  static FileProbe watched_listing();

  bool exists(const std::filesystem::path& path) const;
  // `exists` of `folder`/`name`, without making the path when the folder is listed.
  bool exists_in(std::string_view folder, std::string_view name) const;
  // The stamp of the watched look at `folder` this probe made; nothing when it made none.
  std::optional<FolderStamp> stamp(std::string_view folder) const;
  // How this probe found `folder`, looking at it now when it has not yet.
  FolderLook look(std::string_view folder) const;

 private:
  struct Folder {
    Folder() = default;
    Folder(const Folder&) = delete;  // `names` views `text` in place
    Folder& operator=(const Folder&) = delete;

    bool listed = false;  // false: the folder could not be read, so its paths are looked up
    std::string text;     // the names, each ended by a NUL, which `names` views
    std::unordered_set<std::string_view, NameHash> names;
    std::optional<WatchedFolder> watched;  // when set, the names are its
    bool missing = false;
  };
  const Folder& folder(std::string_view dir) const;

  bool lists_ = false;
  bool watches_ = false;
  mutable std::unordered_map<std::string, Folder, NameHash, std::equal_to<>> folders_;
};

}  // namespace pw
