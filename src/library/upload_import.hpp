// Import of local image files as a new chapter, and the chooser that picks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "library/file_chooser.hpp"
#include "library/library_context.hpp"
#include "records/chapter_record.hpp"

namespace pw {

// The lowercased extension when it is png, jpg, jpeg or webp.
Result<std::string> normalized_upload_extension(std::string_view path);

// Orders paths by file name: runs of digits by value, the rest byte by byte, then the whole
// names byte by byte; equal names keep their order.
void sort_upload_paths(std::vector<std::string>& paths);

// `file_paths` as `choose_upload_files` gives them: plain paths, or file URIs for paths that
// are not UTF-8.
Result<ChapterMeta> upload_files(const LibraryContext& context, std::string_view manga_title,
                                 std::string_view chapter_title, std::vector<std::string> file_paths,
                                 std::string_view target_language);

// The chosen files' paths as text, in the chooser's order; a path that is not UTF-8 as its
// file URI (`path_as_text`).
Result<std::vector<std::string>> choose_upload_files(FileChooser& chooser);

}  // namespace pw
