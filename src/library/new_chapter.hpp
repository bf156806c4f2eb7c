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
  std::string manga;    // trimmed
  std::string chapter;  // trimmed
};

// "Manga title is required." / "Chapter title is required." for blank titles.
Result<ImportTitles> required_titles(std::string_view manga_title, std::string_view chapter_title);

// The chapter folder of the id; "Chapter id '<id>' already exists. ..." when anything is there.
Result<std::filesystem::path> unused_chapter_dir(const LibraryContext& context, std::string_view chapter_id);

// A chapter folder an import has just created, with its sub-folders. Unless the import calls
// `keep` once the record is saved, the folder goes again with everything in it, so a failed
// import leaves nothing behind and a retry with the same titles works. Creating fails with the
// "already exists" text when anything is at the path, so a folder the import did not create is
// never removed.
class NewChapterFolder {
 public:
  static Result<NewChapterFolder> create(std::filesystem::path dir, std::string_view chapter_id);
  NewChapterFolder(NewChapterFolder&& other) noexcept;
  NewChapterFolder& operator=(NewChapterFolder&&) = delete;
  ~NewChapterFolder();

  const std::filesystem::path& path() const { return dir_; }
  void keep() { kept_ = true; }

 private:
  explicit NewChapterFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path dir_;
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
