#include "library/quality_report_cache.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

namespace pw {
namespace {

struct Read {
  FileIdentity identity;
  std::optional<QualityMetadata> meta;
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
    reads.insert_or_assign(report.native(), Read{*identity, meta});
  }
  return meta;
}

}  // namespace pw
