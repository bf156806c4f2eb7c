// The pretty text of a chapter record, exactly as `json::to_pretty` writes it, with each page's
// text kept from the last write of the same chapter folder: a page command saves the record
// three times and changes one page, so only the pages that differ are written out again. Each
// text is read back once when written, so that the next read of the same text, the page
// command that follows, need not read the whole record again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/chapter_record.hpp"

namespace pw {

// Every written field of `chapter` but its pages, which are left empty.
ChapterMeta chapter_fields(const ChapterMeta& chapter);

using PageRefs = std::vector<std::reference_wrapper<const MangaPage>>;

// The text of `chapter` with `pages` for its page list; `chapter.pages` is not looked at, so a
// save need not copy the pages it leaves as they are.
std::string chapter_record_text(const std::filesystem::path& chapter_dir, const ChapterMeta& chapter,
                                const PageRefs& pages);

// `json::read<ChapterMeta>(text)` when `text` is, byte for byte, the text last made for the
// folder; nothing otherwise.
std::optional<ChapterMeta> chapter_record_read(const std::filesystem::path& chapter_dir, std::string_view text);

}  // namespace pw
