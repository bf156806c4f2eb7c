#include "library/new_chapter.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"

namespace pw {

Result<ImportTitles> required_titles(std::string_view manga_title, std::string_view chapter_title) {
  ImportTitles titles{std::string(trim(manga_title)), std::string(trim(chapter_title))};
  if (titles.manga.empty()) return fail("Manga title is required.");
  if (titles.chapter.empty()) return fail("Chapter title is required.");
  return titles;
}

namespace {

std::string already_exists_text(std::string_view chapter_id) {
  return fmt::format("Chapter id '{}' already exists. Please change the chapter title.", chapter_id);
}

}  // namespace

Result<std::filesystem::path> unused_chapter_dir(const LibraryContext& context, std::string_view chapter_id) {
  const fs::path root = TRY(data_root(context.dirs));
  fs::path dir = TRY(chapter_dir(root, chapter_id));
  if (path_exists(dir)) return fail(already_exists_text(chapter_id));
  return dir;
}

Result<NewChapterFolder> NewChapterFolder::create(fs::path dir, std::string_view chapter_id) {
  // mkdir, not "create if missing": only a folder made here may be removed again.
  if (::mkdir(dir.c_str(), 0777) != 0) {
    if (errno == EEXIST) return fail(already_exists_text(chapter_id));
    return fail(os_error_text(errno));
  }
  NewChapterFolder folder(std::move(dir));
  TRY(create_chapter_dirs(folder.path()));
  return folder;
}

NewChapterFolder::NewChapterFolder(NewChapterFolder&& other) noexcept
    : dir_(std::move(other.dir_)), kept_(std::exchange(other.kept_, true)) {}

NewChapterFolder::~NewChapterFolder() {
  if (kept_ || dir_.empty()) return;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

ChapterMeta imported_chapter_record(ImportedChapter imported, const std::string& now) {
  ChapterMeta chapter;
  chapter.chapter_id = std::move(imported.chapter_id);
  chapter.source_url = std::move(imported.source_url);
  chapter.title = std::move(imported.title);
  chapter.manga_title = std::move(imported.manga_title);
  chapter.target_language = std::move(imported.target_language);
  chapter.page_count = imported.pages.size();
  chapter.current_page = 0;
  chapter.status = std::move(imported.status);
  chapter.created_at = now;
  chapter.updated_at = now;
  chapter.pages = std::move(imported.pages);
  return chapter;
}

}  // namespace pw
