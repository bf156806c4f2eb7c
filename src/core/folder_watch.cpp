#include "core/folder_watch.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "core/open_dir.hpp"
#include "core/unique_fd.hpp"

namespace pw {
namespace {

constexpr uint32_t kNotices = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                              IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Far more than the folders of the chapters open at once; past it the least used goes.
constexpr std::size_t kMaxFolders = 64;

// File systems whose every change, by whichever process, gives a notice.
bool is_local(const std::string& dir) {
  struct statfs fs;
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  constexpr std::array<unsigned long, 5> kLocal = {EXT4_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, XFS_SUPER_MAGIC,
                                                   F2FS_SUPER_MAGIC};
  return std::ranges::find(kLocal, static_cast<unsigned long>(fs.f_type)) != kLocal.end();
}

// The folder's names when it holds no link and no entry of unknown type, all of which exist.
std::optional<FolderNames> list_plain_entries(const std::string& dir) {
  OpenDir handle(::opendir(dir.c_str()));
  if (!handle) return std::nullopt;
  FolderNames names;
  errno = 0;
  while (const dirent* entry = ::readdir(handle.get())) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) return std::nullopt;
    names.emplace(entry->d_name);
    errno = 0;
  }
  if (errno != 0) return std::nullopt;
  return names;
}

}  // namespace

struct FolderWatches::State {
  std::string dir;
  uint64_t watch = 0;
  uint64_t used = 0;
  bool kept = false;  // false: not served (links, a remote file system, an entry that could not be looked at)
  std::shared_ptr<FolderNames> names;
  std::unordered_map<std::string, uint64_t, NameHash, std::equal_to<>> noticed_at;
  std::unordered_map<std::string, uint64_t, NameHash, std::equal_to<>> stem_noticed_at;  // by name up to its first dot
  FolderNames to_check;  // names with a notice since the last look

  // Brings `names` up to date with the names noticed; false when one cannot be known.
  bool check_noticed() {
    if (to_check.empty()) return true;
    if (names.use_count() > 1) names = std::make_shared<FolderNames>(*names);  // a look still reads the old
    std::string path = dir + '/';
    const std::size_t folder_length = path.size();
    for (const std::string& name : to_check) {
      path.resize(folder_length);
      path += name;
      struct stat st;
      if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return false;
        names->insert(name);
      } else if (errno == ENOENT) {
        names->erase(name);
        noticed_at.erase(name);  // a name is asked about only when a look finds it: it comes back with a notice
      } else {
        return false;
      }
    }
    to_check.clear();
    return true;
  }
};

struct FolderWatches::Impl {
  UniqueFd notices_fd;
  mutable std::mutex mutex;
  uint64_t notices = 0;  // counts the reads that brought notices
  uint64_t watches = 0;
  uint64_t uses = 0;
  std::unordered_map<int, State> states;          // by watch descriptor
  std::unordered_map<uint64_t, int> descriptors;  // by watch

  void forget(std::unordered_map<int, State>::iterator state) {
    descriptors.erase(state->second.watch);
    states.erase(state);
  }

  // Takes every notice waiting.
  void take_notices() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    bool counted = false;
    for (;;) {
      const ssize_t got = ::read(notices_fd.get(), buffer.data(), buffer.size());
      if (got <= 0) return;
      if (!counted) ++notices, counted = true;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        take_notice(*event);
      }
    }
  }

  void take_notice(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      states.clear();  // what changed is unknown: each folder is listed again
      descriptors.clear();
      return;
    }
    const auto it = states.find(event.wd);
    if (it == states.end()) return;
    if (event.mask & IN_IGNORED) {
      forget(it);
      return;
    }
    if (event.len == 0) return;
    const std::string_view name(event.name);
    it->second.noticed_at.insert_or_assign(std::string(name), notices);
    it->second.stem_noticed_at.insert_or_assign(std::string(name.substr(0, name.find('.'))), notices);
    it->second.to_check.emplace(name);
  }

  const State* kept_state(uint64_t watch) const;

  State& start(int descriptor, const std::string& dir) {
    if (states.size() >= kMaxFolders) {
      const auto least = std::ranges::min_element(states, {}, [](const auto& entry) { return entry.second.used; });
      ::inotify_rm_watch(notices_fd.get(), least->first);
      forget(least);
    }
    State& state = states[descriptor];
    state.dir = dir;
    state.watch = ++watches;
    descriptors[state.watch] = descriptor;
    // Listed after the watch began: a change in between gives a notice, and is looked at again.
    std::optional<FolderNames> listed = is_local(dir) ? list_plain_entries(dir) : std::nullopt;
    state.kept = listed.has_value();
    if (listed) state.names = std::make_shared<FolderNames>(std::move(*listed));
    return state;
  }
};

FolderWatches& FolderWatches::shared() {
  static FolderWatches watches;
  return watches;
}

FolderWatches::FolderWatches() : impl_(std::make_unique<Impl>()) {
  impl_->notices_fd.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
}

FolderWatches::~FolderWatches() = default;

std::optional<WatchedFolder> FolderWatches::look(const std::string& dir) {
  Impl& impl = *impl_;
  std::lock_guard lock(impl.mutex);
  if (!impl.notices_fd.valid()) return std::nullopt;
  impl.take_notices();
  // The descriptor names the folder now at `dir`: the same one means the same folder, watched
  // throughout.
  const int descriptor = ::inotify_add_watch(impl.notices_fd.get(), dir.c_str(), kNotices);
  if (descriptor < 0) return std::nullopt;
  auto it = impl.states.find(descriptor);
  State& state = it != impl.states.end() ? it->second : impl.start(descriptor, dir);
  state.used = ++impl.uses;
  if (state.kept && !state.check_noticed()) state.kept = false;
  if (!state.kept) return std::nullopt;
  return WatchedFolder{state.names, FolderStamp{state.watch, impl.notices}};
}

const FolderWatches::State* FolderWatches::Impl::kept_state(uint64_t watch) const {
  const auto descriptor = descriptors.find(watch);
  if (descriptor == descriptors.end()) return nullptr;
  const State& state = states.at(descriptor->second);
  return state.kept ? &state : nullptr;
}

namespace {

template <class Map>
bool none_after(const Map& noticed, std::string_view key, uint64_t notices) {
  const auto it = noticed.find(key);
  return it == noticed.end() || it->second <= notices;
}

}  // namespace

bool FolderWatches::unchanged_since(FolderStamp then, FolderStamp now, std::string_view name) const {
  if (then.watch != now.watch || then.notices > now.notices) return false;
  std::lock_guard lock(impl_->mutex);
  const State* state = impl_->kept_state(then.watch);
  return state && none_after(state->noticed_at, name, then.notices);
}

bool FolderWatches::stem_unchanged_since(std::span<const uint64_t> watches, uint64_t notices,
                                         std::string_view stem) const {
  std::lock_guard lock(impl_->mutex);
  return std::ranges::all_of(watches, [&](uint64_t watch) {
    const State* state = impl_->kept_state(watch);
    return state && none_after(state->stem_noticed_at, stem, notices);
  });
}

}  // namespace pw
