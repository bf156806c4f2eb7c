// Reading and saving `chapter.json`. Both refresh the record from the disk: page file paths,
// the manual-translation flags, and the counts and token usage of the quality reports. A page
// command, which changes one page's files, saves with `save_chapter_page` and refreshes that
// page alone.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/file_probe.hpp"
#include "core/result.hpp"
#include "records/chapter_record.hpp"

namespace pw {

struct QualityMetadata {
  uint64_t needs_review_count = 0;
  uint64_t warning_count = 0;
  std::optional<AiTokenUsage> token_usage;
};

// The record as stored, its pages refreshed from the files on disk.
Result<ChapterMeta> read_chapter(const std::filesystem::path& chapter_dir);
// The record as stored, without the refresh: enough for what the refresh never changes
// (titles, statuses, counts, dates), at no cost per page file.
Result<ChapterMeta> read_chapter_record(const std::filesystem::path& chapter_dir);
// `read_chapter_record` of a record whose text has been read from `chapter_dir`.
Result<ChapterMeta> chapter_record_of_text(const std::filesystem::path& chapter_dir, std::string_view text);

// Writes a refreshed copy; the caller's record is left as it was.
Status save_chapter(const std::filesystem::path& chapter_dir, const ChapterMeta& chapter);

// `save_chapter` for a record whose pages are as `read_chapter` refreshed them, but for the page
// at position `position`, the only one whose files have changed since: that page is refreshed
// from the disk, every other page only where the refresh depends on the record itself (the
// manual flags follow the status; the chapter's token usage is the pages' sum). The file
// written is the one `save_chapter` writes, at a cost that does not grow with the chapter.
Status save_chapter_page(const std::filesystem::path& chapter_dir, const ChapterMeta& chapter, std::size_t position);

// The page's source image in the chapter folder, by the first extension found.
std::optional<std::filesystem::path> existing_source_image(const std::filesystem::path& chapter_dir, uint64_t index,
                                                           const FileProbe& files = {});

// The page's source image by its real path, found on disk as a refresh finds it; the record's
// text (lossy where the path is not UTF-8) only when there is no such file. Whichever it is must
// lie inside the chapter folder, links resolved: a record naming any other file is damaged.
Result<std::filesystem::path> source_image_of(const std::filesystem::path& chapter_dir, const MangaPage& page);

void normalize_chapter_file_paths(const std::filesystem::path& chapter_dir, PageList& pages);

// A status beginning with "manual" (case-sensitive).
bool is_manual_status(std::string_view status);
bool has_manual_translation(const std::filesystem::path& chapter_dir, uint64_t index, const FileProbe& files = {});

std::optional<QualityMetadata> read_quality_metadata(const std::filesystem::path& path);
void sync_quality_metadata(const std::filesystem::path& chapter_dir, ChapterMeta& chapter);
// One page's share of `sync_quality_metadata`: its counts and token usage from its report.
void sync_page_quality_metadata(const std::filesystem::path& chapter_dir, MangaPage& page, const FileProbe& files = {});
// The chapter's token usage: every page's, merged in page order (pages or references to them).
template <class Pages>
std::optional<AiTokenUsage> chapter_token_usage(const Pages& pages) {
  std::optional<AiTokenUsage> total;
  for (const MangaPage& page : pages) add_token_usage(total, page.token_usage);
  return total;
}

// The three refresh steps, in order. Each page's refresh looks at that page's files only. The
// pages are kept shared for the next refresh, so none is to be changed in place through a
// reference taken before.
void refresh_chapter(const std::filesystem::path& chapter_dir, ChapterMeta& chapter);

}  // namespace pw
