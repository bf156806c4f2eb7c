/*
 * Saves a report as JSON, making its folder first unless the path is a bare file name.
 */
#include "records/quality_report.hpp"

#include "core/files.hpp"

namespace pw {

Status write_quality_report(const std::filesystem::path& path, const PageQualityReport& report) {
  if (path.has_parent_path()) TRY(create_dirs(path.parent_path()));
  return write_file_atomic(path, json::to_pretty(report));
}

}  // namespace pw
