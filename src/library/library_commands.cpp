/*
 * Carries out the library commands on the chapters folder under the data root. A command given a
 * chapter id first turns it into a folder through chapter_dir, and a failure there ends the
 * command before any file is touched. The two list commands share one sorted set of rows, one
 * copying the items out and the other joining their JSON. The open commands hand a folder, or a
 * link from the fixed list, to the context's opener.
 */
#include "library/library_commands.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_list_rows.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/image_data_url.hpp"

namespace pw {
namespace {

fs::path chapters_dir(const fs::path& root) { return root / "chapters"; }

Result<fs::path> chapter_folder(const LibraryContext& context, std::string_view chapter_id) {
  const fs::path root = TRY(data_root(context.dirs));
  return chapter_dir(root, chapter_id);
}

// `folder_in` picks the folder to open from the chapter folder. It is a plain function pointer, so
// the lambdas passed here must not capture anything.
Status open_folder_of(const LibraryContext& context, std::string_view chapter_id,
                      fs::path (*folder_in)(const fs::path&)) {
  const fs::path dir = TRY(chapter_folder(context, chapter_id));
  return open_folder(context.opener, folder_in(dir));
}

// The files are found by their real paths: the record holds only their text, which is lossy
// when the data folder's path is not UTF-8. The stored path serves when no source image is there.
Result<fs::path> page_image_file(const fs::path& chapter_dir, const MangaPage& page, bool prefer_translated) {
  // A preference, not a demand: a page with no translated image on disk falls through to its
  // source image.
  if (prefer_translated) {
    fs::path translated = translated_image_path(chapter_dir, page.index);
    if (path_exists(translated)) return translated;
  }
  return source_image_of(chapter_dir, page);
}

}  // namespace

ChapterListItem chapter_list_item(const ChapterMeta& chapter) {
  // The count comes from the pages' status, not from which rendered files exist on disk.
  const auto rendered = std::count_if(chapter.pages.begin(), chapter.pages.end(),
                                      [](const MangaPage& p) { return p.status == PageStatus::Rendered; });
  return ChapterListItem{chapter.chapter_id, chapter.title,      chapter.manga_title,
                         chapter.source_url, chapter.page_count, static_cast<uint64_t>(rendered),
                         chapter.status,     chapter.updated_at};
}

namespace {

// Every readable chapter's row, newest `updated_at` first.
Result<std::vector<ChapterListRows::Row>> sorted_rows(const LibraryContext& context) {
  const fs::path root = TRY(data_root(context.dirs));
  // Creating the folder first lets a fresh data root give an empty list instead of an error.
  TRY(create_dirs(chapters_dir(root)));
  // A row holds nothing the refresh from the page files changes, so the record is read as stored.
  static ChapterListRows kept_rows;
  auto rows = TRY(kept_rows.rows(chapters_dir(root)));
  // The times are compared as text, which gives time order only while they share one format and
  // offset. Chapters with equal times keep the order in which the rows arrived.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a->item.updated_at > b->item.updated_at; });
  return rows;
}

}  // namespace

Result<std::vector<ChapterListItem>> list_chapters(const LibraryContext& context) {
  std::vector<ChapterListItem> items;
  for (const auto& row : TRY(sorted_rows(context))) items.push_back(row->item);
  return items;
}

Result<std::string> list_chapters_json(const LibraryContext& context) {
  const auto rows = TRY(sorted_rows(context));
  // Two brackets and one comma for each row, which is one byte more than needed unless the list is
  // empty: three rows need two commas, and 2 + 3 are counted.
  std::size_t size = 2 + rows.size();
  for (const auto& row : rows) size += row->json.size();
  std::string out;
  out.reserve(size);
  out += '[';
  for (const auto& row : rows) {
    // Only the opening bracket is there before the first row, so a size above 1 means that a row
    // precedes this one.
    if (out.size() > 1) out += ',';
    out += row->json;
  }
  out += ']';
  return out;
}

Result<ChapterMeta> load_chapter(const LibraryContext& context, std::string_view chapter_id) {
  return read_chapter(TRY(chapter_folder(context, chapter_id)));
}

Status delete_chapter(const LibraryContext& context, std::string_view chapter_id) {
  const fs::path root = TRY(data_root(context.dirs));
  const fs::path folder = TRY(chapter_dir(root, chapter_id));
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link whose target is gone can still be deleted.
  const fs::file_status entry = fs::symlink_status(folder, ec);
  if (ec) return fail(error_text(ec));
  // Deleting a chapter that is not there is an error, not a silent success.
  if (!fs::exists(entry)) return fail(os_error_text(ENOENT));
  // A chapter folder that is a link goes as a link: what it points to, another chapter or
  // anything outside, stays. remove_all does not follow the links inside a folder either.
  if (fs::is_symlink(entry)) fs::remove(folder, ec);
  else fs::remove_all(folder, ec);
  if (ec) return fail(error_text(ec));
  return ok();
}

Result<std::string> get_page_image(const LibraryContext& context, std::string_view chapter_id, uint64_t page_index,
                                   bool prefer_translated) {
  const fs::path dir = TRY(chapter_folder(context, chapter_id));
  const ChapterMeta chapter = TRY(read_chapter(dir));
  // The bound is the number of page records, not the stored `page_count`, because the index goes
  // straight into that vector.
  if (page_index >= chapter.pages.size()) return fail("Page index out of range");
  return image_data_url(TRY(page_image_file(dir, chapter.pages[page_index], prefer_translated)));
}

Status open_chapter_folder(const LibraryContext& context, std::string_view chapter_id) {
  return open_folder_of(context, chapter_id, [](const fs::path& dir) { return dir; });
}

Status open_original_folder(const LibraryContext& context, std::string_view chapter_id) {
  return open_folder_of(context, chapter_id,
                        [](const fs::path& dir) { return existing_dir(dir, kSourceImageDir, kLegacySourceImageDir); });
}

Status open_translated_folder(const LibraryContext& context, std::string_view chapter_id) {
  return open_folder_of(context, chapter_id, [](const fs::path& dir) {
    return existing_dir(dir, kRenderedImageDir, kLegacyRenderedImageDir);
  });
}

Status open_external_url(const LibraryContext& context, std::string_view url) {
  const std::string_view link = trim(url);
  if (std::find(kAllowedLinks.begin(), kAllowedLinks.end(), link) == kAllowedLinks.end()) {
    return fail("Unsupported link.");
  }
  const OpenerRun run = TRY(with_context(run_opener(context.opener, link), "Could not open link"));
  // The TRY above covers an opener run that gave an error; this covers one that ran but did not
  // report success.
  if (!run.succeeded) return fail("Could not open link.");
  return ok();
}

}  // namespace pw
