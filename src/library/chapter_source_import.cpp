/*
 * Turns a chapter URL into a chapter folder holding the page images and a saved record. The id
 * found in the URL selects the folder and both API requests: the at-home reply gives the image
 * server, hash and file names and must succeed, while the metadata reply only supplies titles and
 * may be missing. Images are fetched one by one into either the existing folder or a staging
 * folder, and the record is built from the resulting pages. A staging folder has to be moved into
 * place before the record is saved, and is kept only after that save succeeds.
 */
#include "library/chapter_source_import.hpp"

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/regex.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/new_chapter.hpp"
#include "library/path_text_parts.hpp"

namespace pw {
namespace {

// The "chapter/" prefix is optional, so a bare id matches too; group 1 leaves the prefix out.
constexpr std::string_view kChapterIdPattern =
    "(?i)(?:chapter/)?([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})";

// Covers C0, DEL and C1 controls. The space, 0x20, is just outside and is left to the white space
// test.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string text_or_empty(const std::optional<std::string>& text) { return text.value_or(""); }

// The page's extension from the last component of the server's file name; "jpg" without one.
std::string page_extension(std::string_view file_name) { return std::string(extension_of(file_name).value_or("jpg")); }

Result<AtHomeResponse> fetch_at_home(const LibraryContext& context, std::string_view chapter_id) {
  const std::string url = fmt::format("{}/at-home/server/{}", context.mangadex_api_base_url, chapter_id);
  const std::string reply = TRY(curl_text(context.download, url, "MangaDex at-home request failed"));
  AtHomeResponse at_home = TRY(with_context(json::read<AtHomeResponse>(reply), "MangaDex at-home JSON parse failed"));
  // Checked here because download_pages puts this base at the front of each image URL.
  if (!usable_image_server_url(at_home.baseUrl)) {
    return fail("MangaDex at-home reply names an unusable image server: " + lossy_utf8(at_home.baseUrl));
  }
  return at_home;
}

// Downloads the pages not on disk yet, one after another, into `work_dir`; the pages name
// them in the chapter folder.
Result<std::vector<MangaPage>> download_pages(const LibraryContext& context, const fs::path& work_dir,
                                              const fs::path& chapter_dir, const AtHomeResponse& at_home) {
  std::vector<MangaPage> pages;
  for (std::size_t i = 0; i < at_home.chapter.data.size(); ++i) {
    const std::string& file_name = at_home.chapter.data[i];
    const std::string suffix = "." + page_extension(file_name);
    // The name comes from the zero-based position and the extension, so a page kept as .jpg is not
    // found again once the server lists it as .png.
    const fs::path destination = page_file(work_dir / kSourceImageDir, i, suffix);
    // A file under its final name is a finished download: curl_download_inner writes to a
    // ".download" file and renames it only on success. A repeated run therefore fetches just the
    // missing pages.
    if (!path_exists(destination)) {
      const std::string url = fmt::format("{}/data/{}/{}", at_home.baseUrl, at_home.chapter.hash, file_name);
      TRY(curl_download_inner(context.download, url, destination, kToolUserAgent, "MangaDex image download failed"));
    }
    // Names the final folder even while the image lies in staging, since the record outlives the
    // staging path.
    pages.push_back(upload_page(i, page_file(chapter_dir / kSourceImageDir, i, suffix)));
  }
  return pages;
}

// A chapter seen before is downloaded again in its own folder, keeping the pages it has; a new
// one goes through a staging folder, so a failure leaves nothing behind.
Result<std::optional<NewChapterFolder>> chapter_folder_for_download(const fs::path& dir, std::string_view chapter_id) {
  if (path_exists(dir)) {
    TRY(create_chapter_dirs(dir));
    return std::nullopt;
  }
  return std::optional(TRY(NewChapterFolder::create(dir, chapter_id)));
}

}  // namespace

Result<std::string> parse_chapter_id(std::string_view text) {
  const Regex pattern = TRY(Regex::compile(kChapterIdPattern));
  const auto match = pattern.first_match(text);
  if (!match) return fail("Could not find MangaDex chapter id in URL");
  return std::string(*match->group(1));
}

std::optional<std::string> manga_main_title(const std::map<std::string, std::string>& titles) {
  if (const auto en = titles.find("en"); en != titles.end() && !is_blank(en->second)) return en->second;
  // The map is ordered by language code, so with a blank "en" a "fr" title wins over a "ja" one.
  for (const auto& [language, title] : titles) {
    if (!is_blank(title)) return title;
  }
  return std::nullopt;
}

std::string chapter_title(const std::optional<ChapterResponse>& metadata, std::string_view chapter_id) {
  const std::string number = metadata ? text_or_empty(metadata->data.attributes.chapter) : "";
  const std::string title = metadata ? text_or_empty(metadata->data.attributes.title) : "";
  // An empty number or title counts the same as a missing one.
  if (!number.empty() && !title.empty()) return fmt::format("Chapter {} - {}", number, title);
  if (!title.empty()) return title;
  if (!number.empty()) return fmt::format("Chapter {}", number);
  return fmt::format("MangaDex chapter {}", chapter_id.substr(0, 8));
}

std::optional<std::string> manga_title(const std::optional<ChapterResponse>& metadata) {
  if (!metadata) return std::nullopt;
  for (const auto& relationship : metadata->data.relationships) {
    if (relationship.type != "manga") continue;
    // The first "manga" relationship decides; later ones are not tried.
    if (!relationship.attributes) return std::nullopt;
    return manga_main_title(relationship.attributes->title);
  }
  return std::nullopt;
}

bool usable_image_server_url(std::string_view base_url) {
  if (!base_url.starts_with("https://") && !base_url.starts_with("http://")) return false;
  // Decoded first, so that C1 controls and white space beyond ASCII are seen as whole characters,
  // not as bytes.
  for (char32_t c : utf8_to_utf32(base_url)) {
    if (is_white_space(c) || is_control(c)) return false;
  }
  return true;
}

std::optional<ChapterResponse> fetch_chapter_metadata(const LibraryContext& context, std::string_view chapter_id) {
  // The brackets reach the server literally because curl runs with "--globoff".
  const std::string url = fmt::format("{}/chapter/{}?includes[]=manga", context.mangadex_api_base_url, chapter_id);
  auto reply = curl_text(context.download, url, "MangaDex chapter metadata request failed");
  if (!reply) return std::nullopt;
  auto metadata = json::read<ChapterResponse>(*reply);
  if (!metadata) return std::nullopt;
  return std::move(*metadata);
}

Result<ChapterMeta> download_chapter(const LibraryContext& context, std::string_view url,
                                     std::string_view target_language) {
  const std::string chapter_id = TRY(parse_chapter_id(url));
  const fs::path root = TRY(data_root(context.dirs));
  const fs::path dir = TRY(chapter_dir(root, chapter_id));
  std::optional<NewChapterFolder> fresh = TRY(chapter_folder_for_download(dir, chapter_id));
  const AtHomeResponse at_home = TRY(fetch_at_home(context, chapter_id));
  // Not wrapped in TRY: without metadata the import goes on, with a title made from the id and no
  // manga title.
  const auto metadata = fetch_chapter_metadata(context, chapter_id);
  std::vector<MangaPage> pages = TRY(download_pages(context, fresh ? fresh->path() : dir, dir, at_home));

  const std::optional<std::string> manga = manga_title(metadata);
  ChapterMeta chapter =
      imported_chapter_record({chapter_id, std::string(url), title_within_limit(chapter_title(metadata, chapter_id)),
                               manga ? std::optional(title_within_limit(*manga)) : std::nullopt,
                               std::string(target_language), "downloaded", std::move(pages)},
                              context.now_text());
  // Must precede save_chapter, which looks for the page files under dir and writes the record
  // there.
  if (fresh) TRY(fresh->move_into_place());
  TRY(save_chapter(dir, chapter));
  // Reached only once the record is written; a failed save returns before it.
  if (fresh) fresh->keep();
  // This is the record as built here; save_chapter refreshes and writes a copy.
  return chapter;
}

}  // namespace pw
