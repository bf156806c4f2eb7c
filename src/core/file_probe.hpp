// Whether files exist, as `path_exists` says: looked up on the disk one at a time, or, for a
// pass over many files of few folders (a chapter's refresh), from one listing of each folder
// taken the first time a path in it is asked about.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace pw {

class FileProbe {
 public:
  // Looks at the disk for every path.
  FileProbe() = default;
  // Lists each folder once.
  static FileProbe listing();

  bool exists(const std::filesystem::path& path) const;
  // `exists` of `folder`/`name`, without making the path when the folder is listed.
  bool exists_in(std::string_view folder, std::string_view name) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  struct Folder {
    Folder() = default;
    Folder(const Folder&) = delete;  // `names` views `text` in place
    Folder& operator=(const Folder&) = delete;

    bool listed = false;  // false: the folder could not be read, so its paths are looked up
    std::string text;     // the names, each ended by a NUL, which `names` views
    std::unordered_set<std::string_view, TextHash> names;
  };
  const Folder& folder(std::string_view dir) const;

  bool lists_ = false;
  mutable std::unordered_map<std::string, Folder, TextHash, std::equal_to<>> folders_;
};

}  // namespace pw
