#include "library/quality_report_cache.hpp"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace pw {
namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  timespec modified{};

  bool operator==(const Identity& other) const {
    const auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size && same(changed, other.changed) &&
           same(modified, other.modified);
  }
};

struct Read {
  Identity identity;
  std::optional<QualityMetadata> meta;
  std::optional<FolderStamp> watched;  // the look at the report's folder the read followed
};

// Far more reports than a library's open chapters hold; past it the reads start over.
constexpr std::size_t kMaxReports = 100'000;

std::mutex reads_mutex;
std::unordered_map<std::string, Read> reads;

std::optional<Identity> identity_of(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

bool settled(const Identity& identity, std::chrono::system_clock::time_point read_at) {
  const auto changed = std::chrono::system_clock::time_point{std::chrono::seconds{identity.changed.tv_sec} +
                                                             std::chrono::nanoseconds{identity.changed.tv_nsec}};
  return changed + kSettledFor <= read_at;
}

}  // namespace

std::optional<QualityMetadata> cached_quality_metadata(const std::filesystem::path& report) {
  // The identity is taken before the read: a change in between makes the next look a miss.
  const auto read_at = std::chrono::system_clock::now();
  const std::optional<Identity> identity = identity_of(report);
  if (!identity) return read_quality_metadata(report);
  {
    std::lock_guard lock(reads_mutex);
    if (auto it = reads.find(report.native()); it != reads.end() && it->second.identity == *identity) {
      return it->second.meta;
    }
  }
  std::optional<QualityMetadata> meta = read_quality_metadata(report);
  if (settled(*identity, read_at)) {
    std::lock_guard lock(reads_mutex);
    if (reads.size() >= kMaxReports) reads.clear();
    // A stamp kept from a watched read stays good: this read is later, of what it saw or newer.
    Read& read = reads[report.native()];
    read.identity = *identity;
    read.meta = meta;
  }
  return meta;
}

std::optional<QualityMetadata> cached_quality_metadata(std::string_view folder, std::string_view name,
                                                       const FileProbe& files) {
  std::string text(folder);  // as `fs::path(folder) / name` joins them
  if (!text.empty() && text.back() != '/') text += '/';
  text += name;
  const std::optional<FolderStamp> now = files.stamp(folder);
  if (!now) return cached_quality_metadata(std::filesystem::path(std::move(text)));
  {
    std::lock_guard lock(reads_mutex);
    if (auto it = reads.find(text); it != reads.end() && it->second.watched &&
                                    FolderWatches::shared().unchanged_since(*it->second.watched, *now, name)) {
      return it->second.meta;
    }
  }
  // Read after the look: a change since gives a notice, which the next pass sees.
  std::optional<QualityMetadata> meta = read_quality_metadata(text);
  std::lock_guard lock(reads_mutex);
  if (reads.size() >= kMaxReports) reads.clear();
  // Each kind of mark kept stays good: this read is later, of what it saw or newer.
  Read& read = reads[text];
  read.meta = meta;
  read.watched = now;
  return meta;
}

}  // namespace pw
