// Finding the page images of a web page: image URLs in its attributes, filtered and put in
// page order, with their page numbers and file extensions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// Words that mark an image as not a page (matched as whole words; a plural "s" counts).
inline constexpr std::array<std::string_view, 14> kBlockedImageWords{
    "avatar", "banner", "captcha",   "favicon", "icon",   "logo",      "placeholder",
    "sprite", "thumb",  "thumbnail", "ads",     "advert", "analytics", "tracking"};

// The image URLs of the page in page order, each once, serialised by the WHATWG URL rules;
// relative ones resolved on `page_url`, ones that do not parse left out.
std::vector<std::string> extract_web_image_urls(std::string_view page_url, std::string_view html);

// The trailing digits of the last path segment's part before its first ".".
std::optional<uint32_t> page_number_from_image_url(std::string_view url);

// "jpg", "jpeg", "png" or "webp": the lowercased extension of the URL's path.
std::optional<std::string> web_image_extension(std::string_view url);

// True when the (lowercased) URL holds a blocked word bounded by non-alphanumerics.
bool has_blocked_word(std::string_view lowered_url);

}  // namespace pw
