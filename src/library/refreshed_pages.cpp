/*
 * Carries what page refreshes gave from one pass over a chapter to the next, in a short list
 * guarded by one mutex. `take` moves a chapter's entry out of the list, `reuse` and `keep` then
 * work on the caller's own object without that lock, and `put` hands it back for the next pass.
 */
#include "library/refreshed_pages.hpp"

#include <algorithm>
#include <list>
#include <mutex>

namespace pw {
namespace {

// Far more than the chapters open at once.
constexpr std::size_t kChapters = 4;

std::mutex kept_mutex;
std::list<RefreshedPages>& kept_chapters() {
  static std::list<RefreshedPages> chapters;
  return chapters;
}

// The same watch throughout, or missing both times.
bool same_folder(const FolderLook& then, const FolderLook& now) {
  if (then.missing || now.missing) return then.missing && now.missing;
  return then.watched && now.watched && then.watched->watch == now.watched->watch;
}

}  // namespace

RefreshedPages RefreshedPages::take(const std::string& dir, std::vector<std::string> folders,
                                    std::vector<FolderLook> looks, bool manual) {
  RefreshedPages pages;
  pages.keeps_ = std::ranges::all_of(looks, [](const FolderLook& look) { return look.watched || look.missing; });
  uint64_t fewest = UINT64_MAX;
  for (const FolderLook& look : looks) {
    if (!look.watched) continue;
    fewest = std::min(fewest, look.watched->notices);
    pages.watches_.push_back(look.watched->watch);
  }
  // The lowest count covers every look: with counts 7 and 5, 5 is kept, so notices that came
  // between the two looks are still checked. Without a watched folder the count is 0.
  pages.notices_ = fewest == UINT64_MAX ? 0 : fewest;
  {
    std::lock_guard lock(kept_mutex);
    auto& chapters = kept_chapters();
    const auto it = std::ranges::find(chapters, dir, &RefreshedPages::dir_);
    if (it != chapters.end()) {
      if (pages.keeps_ && it->folders_ == folders && it->manual_ == manual &&
          std::ranges::equal(it->looks_, looks, same_folder)) {
        pages.pages_ = std::move(it->pages_);
      }
      // The entry goes even when it did not match, so a pass that ends before `put` leaves nothing
      // kept for this chapter.
      chapters.erase(it);
    }
  }
  pages.dir_ = dir;
  pages.folders_ = std::move(folders);
  pages.looks_ = std::move(looks);
  pages.manual_ = manual;
  return pages;
}

void RefreshedPages::put(RefreshedPages pages) {
  if (!pages.keeps_) return;
  std::lock_guard lock(kept_mutex);
  auto& chapters = kept_chapters();
  // The chapter's older entry goes first, so replacing it does not push out another chapter. New
  // entries go in front, so the one dropped at the limit is the one put longest ago.
  std::erase_if(chapters, [&](const RefreshedPages& kept) { return kept.dir_ == pages.dir_; });
  if (chapters.size() == kChapters) chapters.pop_back();
  chapters.push_front(std::move(pages));
}

bool RefreshedPages::reuse(std::size_t position, PageList& pages, std::string_view stem) const {
  if (!keeps_ || position >= pages_.size()) return false;
  const Kept& kept = pages_[position];
  const SharedPage<MangaPage>& page = pages.shared(position);
  // The same pointer means the same record, which spares comparing the contents; a different
  // pointer may still hold an equal record.
  if (!kept.set || (kept.before.get() != page.get() && *kept.before != *page)) return false;
  if (!FolderWatches::shared().stem_unchanged_since(watches_, kept.notices, stem)) return false;
  if (kept.after.get() != kept.before.get()) pages.set_shared(position, kept.after);
  return true;
}

void RefreshedPages::keep(std::size_t position, SharedPage<MangaPage> before, SharedPage<MangaPage> after) {
  if (!keeps_) return;
  // Positions skipped over are filled with entries whose `set` is false, which `reuse` refuses:
  // keeping 5 first leaves 0 to 4 unset.
  if (position >= pages_.size()) pages_.resize(position + 1);
  pages_[position] = Kept{std::move(before), std::move(after), notices_, true};
}

void RefreshedPages::trim(std::size_t pages) {
  if (pages_.size() > pages) pages_.resize(pages);
}

}  // namespace pw
