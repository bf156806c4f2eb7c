/*
 * Builds a data URL by reading the whole image file into memory and encoding it. The MIME type
 * comes from the file's extension alone; the bytes are not examined, and a read failure returns
 * with the path.
 */
#include "library/image_data_url.hpp"

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {

std::string_view image_mime_type(const std::filesystem::path& path) {
  const std::string extension = path.extension().native();
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  return "image/png";
}

Result<std::string> image_data_url(const std::filesystem::path& path) {
  const std::string bytes = TRY(with_context(read_file_bytes(path), "Could not read image {}", path_text(path)));
  return fmt::format("data:{};base64,{}", image_mime_type(path), base64_encode(bytes));
}

}  // namespace pw
