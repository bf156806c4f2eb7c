#include "library/chapter_list_rows.hpp"

#include <dirent.h>

#include <cerrno>
#include <utility>

#include "core/files.hpp"
#include "core/open_dir.hpp"
#include "core/parallel_for.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"

namespace pw {
namespace fs = std::filesystem;
namespace {

// Threads besides the caller's that parse a list's new records; only many records are split.
constexpr std::size_t kExtraParseThreads = 3;
constexpr std::size_t kRecordsPerThread = 32;
// The texts kept of records too new to trust their identity; past it, such records are parsed
// again, however many were just written and however large.
constexpr std::size_t kMaxKeptTextBytes = std::size_t{16} << 20;

// "<name>/chapter.json": the record of the chapter folder `name`. A name that is no folder,
// nor a link to one, has none, so the folders need no look of their own.
std::string record_in(const std::string& name) {
  std::string path;
  path.reserve(name.size() + 1 + kChapterFile.size());
  return path.append(name).append("/").append(kChapterFile);
}

ChapterListRows::Row row_of(const fs::path& folder, std::string_view text) {
  auto chapter = chapter_record_of_text(folder, text);
  if (!chapter) return nullptr;
  ChapterListItem item = chapter_list_item(*chapter);
  std::string json = json::to_compact(item);
  return std::make_shared<const ChapterListRow>(ChapterListRow{std::move(item), std::move(json)});
}

}  // namespace

Result<std::vector<ChapterListRows::Row>> ChapterListRows::rows(const fs::path& chapters) {
  std::lock_guard lock(mutex_);
  // Taken out while this list runs: a list that fails part way keeps nothing, not what it moved.
  KeptByName last = std::exchange(kept_, {});
  if (chapters != chapters_) {
    last.clear();
    chapters_ = chapters;
  }
  // Taken before any identity: an identity settled by then stays until its file changes.
  const auto now = std::chrono::system_clock::now();
  const OpenDir dir(::opendir(chapters.c_str()));
  if (!dir) return fail(os_error_text(errno));
  KeptByName next;
  next.reserve(last.size());
  std::vector<const Kept*> in_order;  // map elements stay where they are as others are added
  in_order.reserve(last.size());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return fail(os_error_text(errno));
      break;
    }
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    if (const Kept* kept = look(::dirfd(dir.get()), entry->d_name, now, last, next)) in_order.push_back(kept);
  }
  parse(next);
  drop_texts(next);
  kept_ = std::move(next);
  std::vector<Row> rows;
  rows.reserve(in_order.size());
  for (const Kept* kept : in_order) {
    if (kept->row) rows.push_back(kept->row);
  }
  return rows;
}

ChapterListRows::Kept* ChapterListRows::look(int chapters_fd, const std::string& name,
                                             std::chrono::system_clock::time_point now, KeptByName& last,
                                             KeptByName& next) {
  const std::string record = record_in(name);
  const auto it = last.find(name);
  Kept* before = it == last.end() ? nullptr : &it->second;
  if (before && before->settled && file_identity_at(chapters_fd, record.c_str()) == before->identity) {
    return &next.insert_or_assign(name, std::move(*before)).first->second;
  }
  Kept kept;
  auto text = read_text_file_at(chapters_fd, record.c_str(), kept.identity);
  if (!text) return nullptr;
  kept.settled = settled(kept.identity, now);
  kept.unparsed = !(before && before->text == *text);
  if (!kept.unparsed) kept.row = std::move(before->row);
  kept.text = std::move(*text);
  return &next.insert_or_assign(name, std::move(kept)).first->second;
}

void ChapterListRows::parse(KeptByName& next) const {
  std::vector<std::pair<const std::string*, Kept*>> unparsed;
  for (auto& [name, kept] : next) {
    if (kept.unparsed) unparsed.emplace_back(&name, &kept);
  }
  parallel_for(unparsed.size(), std::min(kExtraParseThreads, unparsed.size() / kRecordsPerThread), [&](std::size_t i) {
    auto& [name, kept] = unparsed[i];
    kept->row = row_of(chapters_ / *name, *kept->text);
    kept->unparsed = false;
  });
}

void ChapterListRows::drop_texts(KeptByName& next) {
  std::size_t kept_bytes = 0;
  for (auto& [name, kept] : next) {
    if (!kept.text) continue;
    if (kept.settled || kept_bytes + kept.text->size() > kMaxKeptTextBytes) kept.text.reset();
    else kept_bytes += kept.text->size();
  }
}

}  // namespace pw
