/*
 * Carries a path through text in both directions: UTF-8 paths pass as they are, while other bytes
 * are percent-escaped behind a scheme prefix that the reverse direction looks for.
 */
#include "library/file_uri.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/url.hpp"

namespace pw {
namespace {

constexpr std::string_view kFileScheme = "file://";

// "%" is not in this set, so an escaped path holds it only as the start of an escape.
bool stays_literal(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string path_as_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (is_valid_utf8(bytes)) return bytes;
  std::string uri(kFileScheme);
  for (unsigned char c : bytes) {
    if (stays_literal(c)) uri += static_cast<char>(c);
    else uri += fmt::format("%{:02X}", c);
  }
  return uri;
}

std::string path_from_text(std::string_view text) {
  if (!text.starts_with(kFileScheme)) return std::string(text);
  return percent_decode(text.substr(kFileScheme.size()));
}

}  // namespace pw
