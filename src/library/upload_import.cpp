/*
 * Copies chosen image files into a new chapter folder as numbered pages and saves the chapter's
 * record there. A page's number is its place after sorting by file name, so sorting comes before
 * copying. Files are written below the folder's `path()` while the page records name
 * `final_path()`, which is why the folder is moved into place before the record is saved. `keep`
 * comes last, after every step that can fail.
 */
#include "library/upload_import.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_store.hpp"
#include "library/file_uri.hpp"
#include "library/new_chapter.hpp"
#include "library/path_text_parts.hpp"

namespace pw {
namespace {

constexpr std::array<std::string_view, 4> kUploadExtensions{"png", "jpg", "jpeg", "webp"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view digit_run(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return text.substr(at, end - at);
}

// Compares two runs of digits by value (leading zeros ignored).
int compare_numbers(std::string_view a, std::string_view b) {
  // A run of zeros alone has no other digit to find, so `min` strips it whole: "000" and "0" both
  // become empty and compare equal.
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  // Without leading zeros the longer run is the larger number, so "9" comes before "10". Nothing
  // is converted, so a run of any length cannot overflow; runs of equal length compare as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// Natural order: "2.png" before "10.png"; names equal in value fall back to byte order.
bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const auto run_a = digit_run(a, i), run_b = digit_run(b, j);
      if (const int order = compare_numbers(run_a, run_b); order != 0) return order < 0;
      i += run_a.size();
      j += run_b.size();
      continue;
    }
    // Compared as unsigned, since a signed `char` would put the bytes of non-ASCII letters before
    // ASCII.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // One name ran out first and is the lesser: "page" comes before "page2".
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Both ran out together, so the names differ in leading zeros at most: "01.png" comes before
  // "1.png" by its bytes.
  return a < b;
}

Status copy_page_file(const std::string& source, const fs::path& destination) {
  std::error_code ec;
  fs::copy_file(fs::path(source), destination, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail(fmt::format("Could not copy {}: {}", path_text(source), error_text(ec)));
  return ok();
}

// Copies the files in the order given, page `i` from `paths[i]`. The first one that is missing,
// has an unsupported extension or cannot be copied ends the whole import.
Result<std::vector<MangaPage>> copy_pages(const NewChapterFolder& folder, const std::vector<std::string>& paths) {
  std::vector<MangaPage> pages;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!path_exists(paths[i])) return fail("File not found: " + path_text(paths[i]));
    // The suffix is the lowercased one, so a source "A.JPG" is stored with ".jpg".
    const std::string suffix = "." + TRY(normalized_upload_extension(paths[i]));
    TRY(copy_page_file(paths[i], page_file(folder.path() / kSourceImageDir, i, suffix)));
    pages.push_back(upload_page(i, page_file(folder.final_path() / kSourceImageDir, i, suffix)));
  }
  return pages;
}

}  // namespace

Result<std::string> normalized_upload_extension(std::string_view path) {
  const auto extension = extension_of(path);
  if (!extension) return fail(fmt::format("File has no extension: {}", lossy_utf8(path)));
  std::string lowered = lossy_utf8(to_lower(*extension));
  if (std::find(kUploadExtensions.begin(), kUploadExtensions.end(), lowered) == kUploadExtensions.end()) {
    return fail(fmt::format("Unsupported file type '.{}'. Use PNG, JPG, or WebP.", lowered));
  }
  return lowered;
}

void sort_upload_paths(std::vector<std::string>& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    // A path without a file name, such as one ending in "..", compares as an empty name and sorts
    // first.
    return natural_less(file_name_of(a).value_or(""), file_name_of(b).value_or(""));
  });
}

Result<ChapterMeta> upload_files(const LibraryContext& context, std::string_view manga_title,
                                 std::string_view chapter_title, std::vector<std::string> file_paths,
                                 std::string_view target_language) {
  ImportTitles titles = TRY(required_titles(manga_title, chapter_title));
  if (file_paths.empty()) return fail("Choose at least one image file.");
  // File URIs become real paths here, because sorting and copying both work on the path itself.
  for (auto& path : file_paths) path = path_from_text(path);
  const std::string chapter_id = upload_chapter_id(titles.manga, titles.chapter);
  const fs::path dir = TRY(unused_chapter_dir(context, chapter_id));
  NewChapterFolder folder = TRY(NewChapterFolder::create(dir, chapter_id));
  sort_upload_paths(file_paths);
  std::vector<MangaPage> pages = TRY(copy_pages(folder, file_paths));

  ChapterMeta chapter =
      imported_chapter_record({chapter_id, "uploaded", std::move(titles.chapter), std::move(titles.manga),
                               std::string(target_language), "uploaded", std::move(pages)},
                              context.now_text());
  TRY(folder.move_into_place());
  TRY(save_chapter(folder.path(), chapter));
  folder.keep();
  return chapter;
}

Result<std::vector<std::string>> choose_upload_files(FileChooser& chooser) {
  const auto chosen = TRY(with_context(chooser.choose_image_files(), "Could not open file picker"));
  std::vector<std::string> paths;
  for (const auto& path : chosen) {
    // Empty paths are dropped, so the result can be empty even when something was chosen;
    // `upload_files` refuses an empty list.
    if (!path.empty()) paths.push_back(path_as_text(path));
  }
  return paths;
}

}  // namespace pw
