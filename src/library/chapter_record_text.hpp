// The pretty text of a chapter record, exactly as `json::to_pretty` writes it, with each page's
// text kept from the last write of the same chapter folder: a page command saves the record
// three times and changes one page, so only the pages that differ are written out again.
#pragma once

#include <filesystem>
#include <string>

#include "records/chapter_record.hpp"

namespace pw {

std::string chapter_record_text(const std::filesystem::path& chapter_dir, ChapterMeta chapter);

}  // namespace pw
