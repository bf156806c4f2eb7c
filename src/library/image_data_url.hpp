// Page images as data URLs for the front end: "data:<mime>;base64,<Base64 of the file>".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw {

// "image/jpeg" for the extensions jpg and jpeg, "image/webp" for webp (exact case), else
// "image/png".
std::string_view image_mime_type(const std::filesystem::path& path);

Result<std::string> image_data_url(const std::filesystem::path& path);

}  // namespace pw
