// Import of the page images of any web page as a new chapter ("web_" + the titles' slugs).
#pragma once

#include <string_view>

#include "core/result.hpp"
#include "library/library_context.hpp"
#include "records/chapter_record.hpp"

namespace pw {

inline constexpr std::string_view kBrowserUserAgent = "Mozilla/5.0 Panelwright/0.1";

Result<ChapterMeta> import_web_chapter(const LibraryContext& context, std::string_view url,
                                       std::string_view manga_title, std::string_view chapter_title,
                                       std::string_view target_language);

}  // namespace pw
