#include "library/chapter_list_rows.hpp"

#include <dirent.h>

#include <cerrno>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"

namespace pw {
namespace fs = std::filesystem;
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using OpenDir = std::unique_ptr<DIR, DirCloser>;

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// "<name>/chapter.json": the record of the chapter folder `name`. A name that is no folder,
// nor a link to one, has none, so the folders need no look of their own.
std::string record_in(const std::string& name) {
  std::string path;
  path.reserve(name.size() + 1 + kChapterFile.size());
  return path.append(name).append("/").append(kChapterFile);
}

}  // namespace

Result<std::vector<ChapterListRows::Row>> ChapterListRows::rows(const fs::path& chapters) {
  std::lock_guard lock(mutex_);
  if (chapters != chapters_) {
    kept_.clear();
    chapters_ = chapters;
  }
  // Taken before any identity: an identity settled by then stays until its file changes.
  const auto now = std::chrono::system_clock::now();
  const OpenDir dir(::opendir(chapters.c_str()));
  if (!dir) return fail(os_error_text(errno));
  KeptByName next;
  next.reserve(kept_.size());
  std::vector<Row> rows;
  rows.reserve(kept_.size());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(os_error_text(errno));
      break;
    }
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    if (Row row = row_of(::dirfd(dir.get()), entry->d_name, now, next)) rows.push_back(std::move(row));
  }
  kept_ = std::move(next);
  return rows;
}

ChapterListRows::Row ChapterListRows::row_of(int chapters_fd, const std::string& name,
                                             std::chrono::system_clock::time_point now, KeptByName& next) {
  const std::string record = record_in(name);
  const auto it = kept_.find(name);
  Kept* last = it == kept_.end() ? nullptr : &it->second;
  if (last && last->settled && file_identity_at(chapters_fd, record.c_str()) == last->identity) {
    return next.insert_or_assign(name, std::move(*last)).first->second.row;
  }
  Kept kept;
  auto text = read_text_file_at(chapters_fd, record.c_str(), kept.identity);
  if (!text) return nullptr;
  kept.settled = settled(kept.identity, now);
  if (last && last->text == *text) {
    kept.row = std::move(last->row);
  } else if (auto chapter = chapter_record_of_text(chapters_ / name, *text)) {
    ChapterListItem item = chapter_list_item(*chapter);
    std::string json = json::to_compact(item);
    kept.row = std::make_shared<const ChapterListRow>(ChapterListRow{std::move(item), std::move(json)});
  }
  if (!kept.settled) kept.text = std::move(*text);
  return next.insert_or_assign(name, std::move(kept)).first->second.row;
}

}  // namespace pw
