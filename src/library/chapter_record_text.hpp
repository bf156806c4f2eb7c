// The pretty text of a chapter record, exactly as `json::to_pretty` writes it, with each page's
// text kept from the last write of the same chapter folder: a page command saves the record
// three times and changes one page, so only the pages that differ are written out again, and
// the kept texts go to the file as they are, never joined into one. Each text is read back once
// when written, so that the next read of the same text, the page command that follows, need
// not read the whole record again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/chapter_record.hpp"

namespace pw {

// Every written field of `chapter` but its pages, which are left empty.
ChapterMeta chapter_fields(const ChapterMeta& chapter);

// A record's text as pieces to be written one after another: the page texts kept are written
// as they are, not copied into one text.
class ChapterRecordText {
 public:
  explicit ChapterRecordText(std::string whole);
  // `pieces` lie in the texts of `held`, or in literals.
  ChapterRecordText(std::vector<std::shared_ptr<const std::string>> held, std::vector<std::string_view> pieces);

  std::span<const std::string_view> pieces() const { return pieces_; }

 private:
  std::vector<std::shared_ptr<const std::string>> held_;
  std::vector<std::string_view> pieces_;
};

// The text of `chapter` with `pages` for its page list; `chapter.pages` is not looked at.
ChapterRecordText chapter_record_text(const std::filesystem::path& chapter_dir, const ChapterMeta& chapter,
                                      const PageList& pages);

// `json::read<ChapterMeta>(text)` when `text` is, byte for byte, the text last made for the
// folder and that text is valid UTF-8; nothing otherwise.
std::optional<ChapterMeta> chapter_record_read(const std::filesystem::path& chapter_dir, std::string_view text);

// Appends `json::to_compact(pages)`. The text of a page that is as last written for a chapter
// of id `chapter_id` is made once and kept, so a reply carrying the chapter costs little more
// than the pages the command changed.
void append_compact_pages(std::string& out, std::string_view chapter_id, const PageList& pages);

}  // namespace pw
