// Folder listings kept current by the kernel's change notices (inotify), so that a pass over a
// chapter's files that was made before need neither list its folders again nor look at each
// file it read: a folder once listed is watched, and only the names a notice came for are
// looked at again. A folder is kept only on a local file system and only while it holds no
// links (whose targets change without a notice); otherwise it is not watched and the caller
// lists it as before.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace pw {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using FolderNames = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// When a watched folder was looked at: which watch, and how far its notices had been taken.
struct FolderStamp {
  uint64_t watch = 0;
  uint64_t notices = 0;
  bool operator==(const FolderStamp&) const = default;
};

struct WatchedFolder {
  std::shared_ptr<const FolderNames> names;  // the entries that exist for `stat`
  FolderStamp stamp;
};

class FolderWatches {
 public:
  static FolderWatches& shared();

  FolderWatches();
  ~FolderWatches();
  FolderWatches(const FolderWatches&) = delete;
  FolderWatches& operator=(const FolderWatches&) = delete;

  // The folder's names as they are now, after the notices so far; nothing when it is not kept.
  std::optional<WatchedFolder> look(const std::string& dir);

  // Whether no notice came for `name` in the folder since `then`, where `now` is a stamp of
  // the same folder from a later look that found `name`: its content is as it was then.
  bool unchanged_since(FolderStamp then, FolderStamp now, std::string_view name) const;

  // Whether no notice came, after the notices counted in `notices`, for a name of any folder of
  // `watches` that begins with `stem` and a dot, or is `stem`.
  bool stem_unchanged_since(std::span<const uint64_t> watches, uint64_t notices, std::string_view stem) const;

 private:
  struct State;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pw
