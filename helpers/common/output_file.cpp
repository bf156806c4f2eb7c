/*
 * Guards helper file access by file type, looking through symbolic links, and creates missing
 * folders before an atomic write.
 */
#include "common/output_file.hpp"

#include "core/files.hpp"

namespace pw::helpers {

Status require_regular_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return fail(error_text(ec));
  if (!std::filesystem::is_regular_file(status)) return fail("Not a regular file");
  return ok();
}

Status write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A missing file is no error here: it does not exist, so the write goes ahead.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return fail("Not a regular file");
  }
  // A bare name such as out.png has an empty parent path; making it absolute gives create_dirs a
  // real folder.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return fail(error_text(ec));
  TRY(create_dirs(absolute.parent_path()));
  return write_file_atomic(path, bytes);
}

}  // namespace pw::helpers
