// Writing a helper's one output file: its missing folders first, then the bytes straight over
// any earlier file (not through a temporary file).
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace pw::helpers {

// The error is the operating system's description of the failed step.
Status write_output_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pw::helpers
