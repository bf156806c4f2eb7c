// The bytes of a file under tests/fixtures/, for texts compared whole (the golden prompts).
// A file that cannot be read gives an empty text, which fails the comparison that uses it.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace pw::testing {

inline std::string fixture_text(std::string_view relative_path) {
  std::ifstream in(std::string(PANELWRIGHT_SOURCE_DIR) + "/tests/fixtures/" + std::string(relative_path),
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pw::testing
