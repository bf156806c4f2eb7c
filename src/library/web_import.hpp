// Import of the page images of any web page as a new chapter ("web_" + the titles' slugs).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "library/library_context.hpp"
#include "records/chapter_record.hpp"

namespace pw {

inline constexpr std::string_view kBrowserUserAgent = "Mozilla/5.0 Panelwright/0.1";

// The imported chapter, and how many of the page's image addresses could not be fetched and
// were left out (the pages are numbered without gaps).
struct WebImport {
  ChapterMeta chapter;
  std::size_t skipped_images = 0;
};

// The import's reply: the chapter record's keys, then the count of images left out.
template <>
struct json::Record<WebImport> {
  static constexpr std::string_view name = "WebImport";
  static constexpr auto fields =
      json::fields(json::flatten(&WebImport::chapter), json::field("skipped_images", &WebImport::skipped_images));
};

// One image that cannot be fetched does not fail the import; fewer than two fetched fail it
// with the first download's error. A failure on this machine (curl cannot run, a file cannot
// be saved) ends it at once.
Result<WebImport> import_web_chapter(const LibraryContext& context, std::string_view url, std::string_view manga_title,
                                     std::string_view chapter_title, std::string_view target_language);

}  // namespace pw
