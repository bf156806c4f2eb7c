// What the imports share: required titles, a chapter folder that must not exist yet, and the
// record of a freshly imported chapter.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "library/library_context.hpp"
#include "records/chapter_record.hpp"

namespace pw {

struct ImportTitles {
  std::string manga;    // trimmed, within the limit
  std::string chapter;  // trimmed, within the limit
};

// Longer titles from any source are cut: no shelf shows more, and every list carries them.
inline constexpr std::size_t kMaxTitleCharacters = 300;

// The title unchanged, or cut after its `kMaxTitleCharacters`-th character and trimmed.
std::string title_within_limit(std::string_view title);

// "Manga title is required." / "Chapter title is required." for blank titles.
Result<ImportTitles> required_titles(std::string_view manga_title, std::string_view chapter_title);

// The chapter folder of the id; "Chapter id '<id>' already exists. ..." when anything is there.
Result<std::filesystem::path> unused_chapter_dir(const LibraryContext& context, std::string_view chapter_id);

// The folder of a chapter being imported. The import writes into a hidden staging folder,
// "chapters/.import-<pid>-<n>", locked while the import runs; `move_into_place` renames it to
// the chapter folder (refused with the "already exists" text when anything took that name),
// and `keep` once the record is saved there. Until then the destructor removes what it made,
// so a failed import leaves nothing behind; an import killed outright leaves only the staging
// folder, which the next import removes (its lock died with the process), so it never blocks
// a retry with the same titles.
class NewChapterFolder {
 public:
  static Result<NewChapterFolder> create(std::filesystem::path dir, std::string_view chapter_id);
  NewChapterFolder(NewChapterFolder&& other) noexcept;
  NewChapterFolder& operator=(NewChapterFolder&&) = delete;
  ~NewChapterFolder();

  // Where the files go now: the staging folder, then the chapter folder once moved.
  const std::filesystem::path& path() const { return moved_ ? dir_ : staging_; }
  // The chapter folder, where the record's paths point.
  const std::filesystem::path& final_path() const { return dir_; }
  Status move_into_place();
  void keep() { kept_ = true; }

 private:
  NewChapterFolder(std::filesystem::path dir, std::string chapter_id, std::filesystem::path staging, int lock_fd)
      : dir_(std::move(dir)), chapter_id_(std::move(chapter_id)), staging_(std::move(staging)), lock_fd_(lock_fd) {}
  std::filesystem::path dir_;
  std::string chapter_id_;
  std::filesystem::path staging_;
  int lock_fd_ = -1;
  bool moved_ = false;
  bool kept_ = false;
};

struct ImportedChapter {
  std::string chapter_id;
  std::string source_url;
  std::string title;
  std::optional<std::string> manga_title;
  std::string target_language;
  std::string status;
  std::vector<MangaPage> pages;
};

// The record: current page 0, both times now, no token usage.
ChapterMeta imported_chapter_record(ImportedChapter imported, const std::string& now);

}  // namespace pw
