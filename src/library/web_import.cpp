/*
 * Fetches a web page, finds its image addresses in page order, downloads them into a new chapter
 * folder and saves the chapter's record. The address, the titles and the folder's name are checked
 * before the first request, and the folder is created only once the page has given at least two
 * addresses. Images are written below the folder's `path()` while the page records name
 * `final_path()`, so the move into place comes before the save, and `keep` follows when nothing
 * more can fail.
 */
#include "library/web_import.hpp"

#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_source_import.hpp"
#include "library/chapter_store.hpp"
#include "library/new_chapter.hpp"
#include "library/web_image_urls.hpp"

namespace pw {
namespace {

Status check_page_url(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return fail("Use a valid http or https URL.");
  if (parse_chapter_id(url)) return fail("This looks like a MangaDex URL. Use Start directly.");
  return ok();
}

struct DownloadedImages {
  std::vector<MangaPage> pages;
  std::size_t skipped = 0;
  std::optional<std::string> first_failure;
};

// Downloads the images one after another, with the page as referer; an image the site does
// not give is skipped.
Result<DownloadedImages> download_images(const LibraryContext& context, const NewChapterFolder& folder,
                                         const std::vector<std::string>& image_urls, const std::string& page_url) {
  DownloadedImages images;
  for (const std::string& image_url : image_urls) {
    // The number is the count of pages fetched so far, not the address's place in the list. When
    // the second of three images is skipped, the third becomes index 1 and takes the file name the
    // second would have had, but for its suffix.
    const std::size_t index = images.pages.size();
    const std::string suffix = "." + web_image_extension(image_url).value_or("jpg");
    const auto failure =
        try_curl_download(context.download, image_url, page_file(folder.path() / kSourceImageDir, index, suffix),
                          kBrowserUserAgent, "Web image download failed", page_url);
    // A failure that is not `remote` would meet the next images too, so it ends the import instead
    // of counting as a skip.
    if (failure && !failure->remote) return fail(failure->text);
    if (failure) {
      ++images.skipped;
      if (!images.first_failure) images.first_failure = failure->text;
      continue;
    }
    images.pages.push_back(upload_page(index, page_file(folder.final_path() / kSourceImageDir, index, suffix)));
  }
  // The caller passes at least two addresses, so fewer than two pages means that a download failed
  // and there is an error to report.
  if (images.pages.size() < 2 && images.first_failure) return fail(*images.first_failure);
  return images;
}

}  // namespace

Result<WebImport> import_web_chapter(const LibraryContext& context, std::string_view url, std::string_view manga_title,
                                     std::string_view chapter_title, std::string_view target_language) {
  const std::string page_url(trim(url));
  TRY(check_page_url(page_url));
  ImportTitles titles = TRY(required_titles(manga_title, chapter_title));
  const std::string chapter_id = "web_" + upload_chapter_id(titles.manga, titles.chapter, "web_");
  const fs::path dir = TRY(unused_chapter_dir(context, chapter_id));
  const std::string html = TRY(curl_text(context.download, page_url, "Web page request failed", NonUtf8Text::Replace));
  const std::vector<std::string> image_urls = extract_web_image_urls(page_url, html);
  if (image_urls.size() < 2) return fail("Could not find enough manga page images from this URL.");
  NewChapterFolder folder = TRY(NewChapterFolder::create(dir, chapter_id));
  DownloadedImages images = TRY(download_images(context, folder, image_urls, page_url));

  ChapterMeta chapter =
      imported_chapter_record({chapter_id, page_url, std::move(titles.chapter), std::move(titles.manga),
                               std::string(target_language), "web_imported", std::move(images.pages)},
                              context.now_text());
  TRY(folder.move_into_place());
  TRY(save_chapter(folder.path(), chapter));
  folder.keep();
  // Only the pages were moved out of `images`; its count is still intact.
  return WebImport{std::move(chapter), images.skipped};
}

}  // namespace pw
