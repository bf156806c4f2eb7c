// Import of a chapter of the web chapter source (the MangaDex API): the chapter id from a URL,
// the image server and metadata requests, the titles, and the page downloads.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "library/library_context.hpp"
#include "library/mangadex_records.hpp"
#include "records/chapter_record.hpp"

namespace pw {

// The first 8-4-4-4-12 hexadecimal UUID in the text, as written (case kept).
Result<std::string> parse_chapter_id(std::string_view text);

// The "en" title when it is not blank, else the first non-blank one; untrimmed.
std::optional<std::string> manga_main_title(const std::map<std::string, std::string>& titles);

// "Chapter 12 - Return", "Return", "Chapter 12", or "MangaDex chapter <first 8 of the id>".
std::string chapter_title(const std::optional<ChapterResponse>& metadata, std::string_view chapter_id);
// The title of the first "manga" relationship, if it has one.
std::optional<std::string> manga_title(const std::optional<ChapterResponse>& metadata);

// An image server base the page URLs may be built on: http(s), no white space or controls.
bool usable_image_server_url(std::string_view base_url);

// The metadata request; any failure gives none.
std::optional<ChapterResponse> fetch_chapter_metadata(const LibraryContext& context, std::string_view chapter_id);

// Downloads every page into a new (or existing) chapter folder and writes the record.
Result<ChapterMeta> download_chapter(const LibraryContext& context, std::string_view url,
                                     std::string_view target_language);

}  // namespace pw
