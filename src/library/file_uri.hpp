// Paths as text for the front end, which carries only text: a path whose bytes are not UTF-8
// travels as a "file://" URI with its bytes percent-escaped, so it comes back as the same bytes.
//
//   path_as_text("/scans/\x82\xa0.png")        // "file:///scans/%82%A0.png"
//   path_from_text("file:///scans/%82%A0.png")  // "/scans/\x82\xa0.png"
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pw {

// The path unchanged when it is UTF-8, else its file URI.
std::string path_as_text(const std::filesystem::path& path);

// The path's bytes: a "file://" URI decoded, any other text unchanged.
std::string path_from_text(std::string_view text);

}  // namespace pw
