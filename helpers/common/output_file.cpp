#include "output_file.hpp"

#include "core/files.hpp"

namespace pw::helpers {

Status write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return fail(error_text(ec));
  TRY(create_dirs(absolute.parent_path()));
  return write_file(path, bytes);
}

}  // namespace pw::helpers
