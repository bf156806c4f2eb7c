// What a page command works on: the chapter folder and the chapter record as read at the start
// of the command, and for a single-page command a copy of the page's record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/app_context.hpp"
#include "core/result.hpp"
#include "records/chapter_record.hpp"

namespace pw {

inline constexpr std::string_view kPageIndexOutOfRange = "Page index out of range";

struct OpenChapter {
  std::filesystem::path chapter_dir;
  ChapterMeta chapter;
};

// Errors: the chapter id's refusal, the texts of `data_root` and `read_chapter`.
Result<OpenChapter> open_chapter(const AppContext& context, std::string_view chapter_id);

struct ChapterPage : OpenChapter {
  MangaPage page;  // as read; the command changes `chapter.pages` instead
  uint64_t index = 0;
  uint64_t number = 1;  // index + 1, for messages
};

// Errors: those of `open_chapter`, and "Page index out of range" for an index past the
// record's page list.
Result<ChapterPage> open_chapter_page(const AppContext& context, std::string_view chapter_id, uint64_t page_index);

}  // namespace pw
