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

// Downloads the images one after another, with the page as referer.
Result<std::vector<MangaPage>> download_images(const LibraryContext& context, const fs::path& dir,
                                               const std::vector<std::string>& image_urls,
                                               const std::string& page_url) {
  std::vector<MangaPage> pages;
  for (std::size_t i = 0; i < image_urls.size(); ++i) {
    const std::string extension = web_image_extension(image_urls[i]).value_or("jpg");
    const fs::path destination = page_file(dir / kSourceImageDir, i, "." + extension);
    TRY(curl_download_inner(context.download, image_urls[i], destination, kBrowserUserAgent,
                                   "Web image download failed", page_url));
    pages.push_back(upload_page(i, destination));
  }
  return pages;
}

}  // namespace

Result<ChapterMeta> import_web_chapter(const LibraryContext& context, std::string_view url,
                                       std::string_view manga_title, std::string_view chapter_title,
                                       std::string_view target_language) {
  const std::string page_url(trim(url));
  TRY(check_page_url(page_url));
  ImportTitles titles = TRY(required_titles(manga_title, chapter_title));
  const std::string chapter_id = "web_" + upload_chapter_id(titles.manga, titles.chapter, "web_");
  const fs::path dir = TRY(unused_chapter_dir(context, chapter_id));
  const std::string html = TRY(curl_text(context.download, page_url, "Web page request failed"));
  const std::vector<std::string> image_urls = extract_web_image_urls(page_url, html);
  if (image_urls.size() < 2) return fail("Could not find enough manga page images from this URL.");
  NewChapterFolder folder = TRY(NewChapterFolder::create(dir, chapter_id));
  std::vector<MangaPage> pages = TRY(download_images(context, folder.path(), image_urls, page_url));

  ChapterMeta chapter = imported_chapter_record({chapter_id, page_url, std::move(titles.chapter),
                                                 std::move(titles.manga), std::string(target_language),
                                                 "web_imported", std::move(pages)},
                                                context.now_text());
  TRY(save_chapter(folder.path(), chapter));
  folder.keep();
  return chapter;
}

}  // namespace pw
