/*
 * Supports an import from its titles to its finished record. Titles are trimmed and cut, an unused
 * chapter folder is found, and NewChapterFolder then gives the import a locked staging folder
 * beside it. The import fills that folder, moves it into place and marks it kept; on any earlier
 * exit the destructor removes it. Each new import also clears staging folders that nobody holds
 * locked.
 */
#include "library/new_chapter.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"

namespace pw {

std::string title_within_limit(std::string_view title) {
  // Equal sizes mean nothing was cut, and the title then keeps even its outer blanks. A cut title
  // is trimmed because the cut may fall just after a space.
  const std::string_view kept = leading_characters(title, kMaxTitleCharacters);
  return std::string(kept.size() == title.size() ? title : trim(kept));
}

Result<ImportTitles> required_titles(std::string_view manga_title, std::string_view chapter_title) {
  // Trimming comes first, so leading blanks do not use up the character limit and a title of
  // blanks alone counts as empty.
  ImportTitles titles{title_within_limit(trim(manga_title)), title_within_limit(trim(chapter_title))};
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
  // An early answer only: the name can still be taken later, so `create` checks again and
  // `move_into_place` has the final say.
  if (path_exists(dir)) return fail(already_exists_text(chapter_id));
  return dir;
}

namespace {

constexpr std::string_view kStagingPrefix = ".import-";

// Staging folders are made, locked and cleaned under one lock, so a cleaner in this process
// never takes a folder that another import has made but not locked yet.
std::mutex& staging_mutex() {
  static std::mutex mutex;
  return mutex;
}

// An open descriptor of the folder holding an exclusive lock; -1 when another holds it.
int lock_folder(const fs::path& folder) {
  // O_NOFOLLOW refuses a link in place of a folder. O_CLOEXEC keeps programs started during the
  // import from inheriting the descriptor, which would hold the lock after this process ends.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

// Nothing here closes the descriptor; it has to be passed on to a NewChapterFolder, whose
// destructor does.
struct LockedFolder {
  fs::path path;
  int lock_fd = -1;
};

Result<LockedFolder> make_staging_folder(const fs::path& chapters_dir) {
  static std::atomic<unsigned long> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates running processes and the counter the imports within one, as in
    // ".import-4321-0" and then ".import-4321-1".
    const fs::path staging = chapters_dir / fmt::format("{}{}-{}", kStagingPrefix, ::getpid(), counter.fetch_add(1));
    if (::mkdir(staging.c_str(), 0777) != 0) {
      // A folder left by an earlier process with the same id may hold this name, so the next
      // number is tried.
      if (errno == EEXIST) continue;
      return fail(os_error_text(errno));
    }
    const int lock_fd = lock_folder(staging);
    if (lock_fd < 0) return fail(os_error_text(errno));
    return LockedFolder{staging, lock_fd};
  }
  return fail(os_error_text(EEXIST));
}

// The staging folders of imports no longer running: their lock went with their process.
void remove_unlocked_staging(const fs::path& chapters_dir) {
  std::error_code ec;
  fs::directory_iterator it(chapters_dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->path().filename().string().starts_with(kStagingPrefix)) continue;
    const int lock_fd = lock_folder(it->path());
    if (lock_fd < 0) continue;  // an import still running, or no folder
    std::error_code ignored;
    // The folder is removed while its lock is still held, and errors are ignored so that a
    // leftover cannot stop a new import.
    fs::remove_all(it->path(), ignored);
    ::close(lock_fd);
  }
}

}  // namespace

Result<NewChapterFolder> NewChapterFolder::create(fs::path dir, std::string_view chapter_id) {
  LockedFolder staging;
  {
    // Held until the new folder is locked; from then on that folder's own lock protects it, and
    // the mutex is released before the subfolders are made.
    const std::lock_guard lock(staging_mutex());
    remove_unlocked_staging(dir.parent_path());
    if (path_exists(dir)) return fail(already_exists_text(chapter_id));
    staging = TRY(make_staging_folder(dir.parent_path()));
  }
  // From here the object owns the folder and the descriptor, so a failure in the next step cleans
  // up both.
  NewChapterFolder folder(std::move(dir), std::string(chapter_id), std::move(staging.path), staging.lock_fd);
  TRY(create_chapter_dirs(folder.path()));
  return folder;
}

Status NewChapterFolder::move_into_place() {
  // Never over something that appeared meanwhile: only a folder made here may be removed again.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, dir_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return fail(already_exists_text(chapter_id_));
    return fail(os_error_text(errno));
  }
  // This switches `path()` to the chapter folder, so without a later `keep` the destructor removes
  // the folder under its new name.
  moved_ = true;
  return ok();
}

// The source is left with no descriptor and marked as kept, so its destructor neither deletes the
// folder nor drops the lock now owned here.
NewChapterFolder::NewChapterFolder(NewChapterFolder&& other) noexcept
    : dir_(std::move(other.dir_)),
      chapter_id_(std::move(other.chapter_id_)),
      staging_(std::move(other.staging_)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      moved_(other.moved_),
      kept_(std::exchange(other.kept_, true)) {}

NewChapterFolder::~NewChapterFolder() {
  if (!kept_ && !path().empty()) {
    std::error_code ignored;
    fs::remove_all(path(), ignored);
  }
  // Closing comes after the removal, so no cleaner can lock the folder while it is being deleted.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

ChapterMeta imported_chapter_record(ImportedChapter imported, const std::string& now) {
  ChapterMeta chapter;
  chapter.chapter_id = std::move(imported.chapter_id);
  chapter.source_url = std::move(imported.source_url);
  chapter.title = std::move(imported.title);
  chapter.manga_title = std::move(imported.manga_title);
  chapter.target_language = std::move(imported.target_language);
  // The count must be read before the pages are moved out below.
  chapter.page_count = imported.pages.size();
  chapter.current_page = 0;
  chapter.status = std::move(imported.status);
  chapter.created_at = now;
  chapter.updated_at = now;
  chapter.pages = std::move(imported.pages);
  return chapter;
}

}  // namespace pw
