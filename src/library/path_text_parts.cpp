/*
 * Finds a path's name by walking its components from the left and remembering the last one that
 * counts. The extension is cut from that name alone, so a dot in a folder's name gives none.
 */
#include "library/path_text_parts.hpp"

namespace pw {

std::optional<std::string_view> file_name_of(std::string_view path) {
  std::optional<std::string_view> last;
  std::size_t start = 0;
  // `start` may equal the size, as after the slash of "a/": the last component is then empty and
  // "a" stays the name.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") last = component;
    start = end + 1;
  }
  if (last == "..") return std::nullopt;
  return last;
}

std::optional<std::string_view> extension_of(std::string_view path) {
  const auto name = file_name_of(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

}  // namespace pw
