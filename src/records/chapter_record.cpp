/*
 * Fills in a new page's index, path and status, leaving the other fields at their initial values.
 */
#include "records/chapter_record.hpp"

#include "core/files.hpp"

namespace pw {

MangaPage upload_page(uint64_t index, const std::filesystem::path& source_image) {
  MangaPage page;
  page.index = index;
  page.original_path = path_text(source_image);
  page.status = PageStatus::Downloaded;
  return page;
}

}  // namespace pw
