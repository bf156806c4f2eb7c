// What each page's refresh gave, kept between refreshes of a chapter. A refresh is given by the
// page's record and its files alone, so a page whose record is as it was, and none of whose
// files had a change notice since, in page folders watched throughout or missing then and now,
// refreshes to what it did then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_probe.hpp"
#include "records/chapter_record.hpp"

namespace pw {

class RefreshedPages {
 public:
  // What was kept for the chapter folder `dir` when its page folders, how this pass found them
  // and `manual` are as they were; nothing kept otherwise.
  static RefreshedPages take(const std::string& dir, std::vector<std::string> folders, std::vector<FolderLook> looks,
                             bool manual);
  // Keeps these pages for the next refresh of their chapter.
  static void put(RefreshedPages pages);

  // Whether what refreshes give is kept: every page folder is watched or missing.
  bool keeps() const { return keeps_; }
  // Sets the page at `position` of `pages` to what its refresh gave when that still holds;
  // false when it is to be refreshed.
  bool reuse(std::size_t position, PageList& pages, std::string_view stem) const;
  // Keeps what the refresh of `before`, at `position`, gave: `after`, the same page when the
  // refresh left it as it was. Both are shared, never changed.
  void keep(std::size_t position, SharedPage<MangaPage> before, SharedPage<MangaPage> after);
  // Drops what was kept past the chapter's last page.
  void trim(std::size_t pages);

 private:
  struct Kept {
    SharedPage<MangaPage> before;
    SharedPage<MangaPage> after;
    uint64_t notices = 0;  // the notices taken before the refresh looked at the files
    bool set = false;
  };

  std::string dir_;
  std::vector<std::string> folders_;
  std::vector<FolderLook> looks_;
  std::vector<uint64_t> watches_;  // those of the watched folders among `looks_`
  bool manual_ = false;
  bool keeps_ = false;    // every folder watched or missing
  uint64_t notices_ = 0;  // the fewest of this pass's looks
  std::vector<Kept> pages_;
};

}  // namespace pw
