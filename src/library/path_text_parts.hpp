// File names and extensions of paths given as text (URL paths, server file names, paths
// from the front end), by the same rules as a file-system path: "/" separates components,
// empty and "." components are ignored, ".." has no name.
#pragma once

#include <optional>
#include <string_view>

namespace pw {

// The last component; none for "", "/", "." or a path ending in "..".
std::optional<std::string_view> file_name_of(std::string_view path);

// The text after the last "." of the file name; none without a "." or when the only "." is
// the name's first character. A name ending in "." has an empty extension.
std::optional<std::string_view> extension_of(std::string_view path);

}  // namespace pw
