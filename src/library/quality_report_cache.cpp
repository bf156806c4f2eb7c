#include "library/quality_report_cache.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/folder_watch.hpp"

namespace pw {
namespace {

struct Read {
  FileIdentity identity;
  std::optional<QualityMetadata> meta;
  std::optional<FolderStamp> watched;  // the look at the report's folder the read followed
};

// Far more reports than a library's open chapters hold; past it the reads start over.
constexpr std::size_t kMaxReports = 100'000;

std::mutex reads_mutex;
std::unordered_map<std::string, Read> reads;

}  // namespace

std::optional<QualityMetadata> cached_quality_metadata(const std::filesystem::path& report) {
  // The identity is taken before the read: a change in between makes the next look a miss.
  const auto read_at = std::chrono::system_clock::now();
  const std::optional<FileIdentity> identity = file_identity(report);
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
