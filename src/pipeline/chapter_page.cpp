/*
 * Turns a chapter id into its folder and the record read from it; the single-page command builds
 * on that and adds a checked copy of one page.
 */
#include "pipeline/chapter_page.hpp"

#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"

namespace pw {

Result<OpenChapter> open_chapter(const AppContext& context, std::string_view chapter_id) {
  OpenChapter open;
  open.chapter_dir = TRY(chapter_dir(TRY(data_root(context.dirs)), chapter_id));
  open.chapter = TRY(read_chapter(open.chapter_dir));
  return open;
}

Result<ChapterPage> open_chapter_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index) {
  ChapterPage open{TRY(open_chapter(context, chapter_id))};
  // A chapter of 3 pages accepts 0 to 2, an empty one nothing.
  if (page_index >= open.chapter.pages.size()) return fail(std::string(kPageIndexOutOfRange));
  open.page = open.chapter.pages[page_index];
  open.index = page_index;
  open.number = page_index + 1;
  return open;
}

}  // namespace pw
