/*
 * Turns a chapter id and a zero-based page index into paths under the data root, and titles into
 * names fit for a folder. The page functions join a chapter folder, a sub-folder and a page file
 * name; they take the chapter folder as given, so an outside id has to pass the check in
 * chapter_dir first. Lookups that know an older layout probe the disk and prefer the current name,
 * while the other path functions only build the path. Nothing is kept between calls.
 */
#include "library/chapter_paths.hpp"

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {

Result<fs::path> chapter_dir(const fs::path& data_root, std::string_view chapter_id) {
  bool plain = !chapter_id.empty() && chapter_id != "." && chapter_id != "..";
  // Bytes from 0x80 up pass, so UTF-8 names are accepted.
  for (unsigned char c : chapter_id) plain = plain && c != '/' && c != '\\' && c >= 0x20 && c != 0x7F;
  if (!plain) {
    return fail(
        "Invalid chapter id: it must be one folder name, not empty, \".\" or \"..\", and without "
        "\"/\", \"\\\" or control characters");
  }
  return data_root / "chapters" / fs::path(std::string(chapter_id));
}

// With neither folder present the current name is returned, so the result may not exist.
fs::path existing_dir(const fs::path& chapter_dir, std::string_view current, std::string_view legacy,
                      const FileProbe& files) {
  fs::path now = chapter_dir / current;
  if (files.exists(now)) return now;
  fs::path old = chapter_dir / legacy;
  if (files.exists(old)) return old;
  return now;
}

Status create_chapter_dirs(const fs::path& chapter_dir) {
  for (auto name : kChapterSubdirs) TRY(create_dirs(chapter_dir / name));
  return ok();
}

// Index 0 gives "page_001"; index 999 gives "page_1000", as the padding is only a minimum width.
std::string page_stem(uint64_t index) { return fmt::format("page_{:03}", index + 1); }

fs::path page_file(const fs::path& folder, uint64_t index, std::string_view suffix) {
  return folder / (page_stem(index) + std::string(suffix));
}

fs::path source_image_dir(const fs::path& dir, const FileProbe& files) {
  return existing_dir(dir, kSourceImageDir, kLegacySourceImageDir, files);
}

// The choice is made per folder: once the current folder exists, a page present only in the legacy
// one is not found.
fs::path ocr_in_path(const fs::path& dir, uint64_t index, const FileProbe& files) {
  return page_file(existing_dir(dir, kOcrDir, kLegacyOcrDir, files), index, ".json");
}

fs::path compact_ocr_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kCompactOcrDir, index, ".txt");
}

fs::path compact_translation_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kCompactTranslationDir, index, ".txt");
}

fs::path translation_full_write_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kFullTranslationDir, index, ".json");
}

fs::path legacy_translation_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kLegacyTranslationDir, index, ".json");
}

// Unlike the OCR lookup this probes the page's own file, so a chapter with translations in both
// folders still finds each page.
fs::path translation_full_path(const fs::path& dir, uint64_t index, const FileProbe& files) {
  fs::path current = translation_full_write_path(dir, index);
  if (files.exists(current)) return current;
  fs::path legacy = legacy_translation_path(dir, index);
  if (files.exists(legacy)) return legacy;
  return current;
}

fs::path quality_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kFullTranslationDir, index, ".quality.json");
}

fs::path bbox_debug_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kFullTranslationDir, index, ".bbox.png");
}

fs::path vision_fix_backup_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kFullTranslationDir, index, ".visionfix.bak.json");
}

fs::path translated_image_path(const fs::path& dir, uint64_t index) {
  return page_file(dir / kRenderedImageDir, index, ".png");
}

namespace {

constexpr std::size_t kSlugMaxChars = 64;
constexpr std::size_t kFileNameMaxBytes = 255;

// The slug walk, stopping at `max_chars` characters or before passing `max_bytes` bytes.
std::string slug_with_limits(std::string_view title, std::size_t max_chars, std::size_t max_bytes) {
  const std::u32string lowered = utf8_to_utf32(to_lower(trim(title)));
  std::string out;
  std::size_t chars = 0;
  bool after_separator = false;
  for (char32_t c : lowered) {
    if (is_alphabetic(c) || is_numeric(c)) {
      std::string piece;
      append_utf8(piece, c);
      // Checked before appending, so a multi-byte character is never cut in half.
      if (out.size() + piece.size() > max_bytes) break;
      out += piece;
      after_separator = false;
      ++chars;
    } else {
      if (!after_separator) {
        if (out.size() + 1 > max_bytes) break;
        out += '_';
        ++chars;
      }
      after_separator = true;
    }
    // Separators count too, even those trimmed below.
    if (chars >= max_chars) break;
  }
  // "Ch. 5: End!" has become "ch_5_end_" by now and leaves as "ch_5_end".
  const auto first = out.find_first_not_of('_');
  if (first == std::string::npos) return "untitled";
  const auto last = out.find_last_not_of('_');
  return out.substr(first, last - first + 1);
}

}  // namespace

std::string slug_component(std::string_view title) { return slug_with_limits(title, kSlugMaxChars, std::string::npos); }

// With no prefix each slug gets (255 - 0 - 1) / 2 = 127 bytes, so the id is at most 127 + 1 + 127
// = 255. Letters of three bytes reach that after 42 characters, well before the 64-character
// limit. The subtraction is unsigned, so the prefix must stay under 255 bytes.
std::string upload_chapter_id(std::string_view manga_title, std::string_view chapter_title, std::string_view prefix) {
  // Each slug gets half of what is left of a file name after the prefix and the "_".
  const std::size_t budget = (kFileNameMaxBytes - prefix.size() - 1) / 2;
  return slug_with_limits(manga_title, kSlugMaxChars, budget) + "_" +
         slug_with_limits(chapter_title, kSlugMaxChars, budget);
}

}  // namespace pw
