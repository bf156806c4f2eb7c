#include "library/chapter_store.hpp"

#include <fmt/format.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_record_text.hpp"
#include "library/quality_report_cache.hpp"

namespace pw {
namespace {

std::optional<std::string> existing_path_text(const fs::path& path, const FileProbe& files) {
  if (!files.exists(path)) return std::nullopt;
  return path_text(path);
}

// Every component of `folder`, in order, then at least one more, once both are resolved.
bool resolves_inside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path inner = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path outer = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  auto in = inner.begin();
  for (const auto& component : outer) {
    if (in == inner.end() || *in != component) return false;
    ++in;
  }
  return in != inner.end();
}

void normalize_page_file_paths(const fs::path& chapter_dir, MangaPage& page, const FileProbe& files) {
  if (auto found = existing_source_image(chapter_dir, page.index, files)) page.original_path = path_text(*found);
  page.translated_path = existing_path_text(translated_image_path(chapter_dir, page.index), files);
  page.ocr_path = existing_path_text(ocr_in_path(chapter_dir, page.index, files), files);
  page.translation_path = existing_path_text(translation_full_path(chapter_dir, page.index, files), files);
  page.quality_path = existing_path_text(quality_path(chapter_dir, page.index), files);
  page.bbox_debug_path = existing_path_text(bbox_debug_path(chapter_dir, page.index), files);
}

void apply_manual_flag(const fs::path& chapter_dir, bool manual, MangaPage& page, const FileProbe& files) {
  page.manual_translation_missing = manual && !has_manual_translation(chapter_dir, page.index, files);
}

void refresh_page(const fs::path& chapter_dir, bool manual, MangaPage& page, const FileProbe& files) {
  normalize_page_file_paths(chapter_dir, page, files);
  apply_manual_flag(chapter_dir, manual, page, files);
  sync_page_quality_metadata(chapter_dir, page, files);
}

}  // namespace

Result<ChapterMeta> read_chapter(const fs::path& chapter_dir) {
  ChapterMeta chapter = TRY(read_chapter_record(chapter_dir));
  refresh_chapter(chapter_dir, chapter);
  return chapter;
}

Result<ChapterMeta> read_chapter_record(const fs::path& chapter_dir) {
  const std::string text = TRY(read_text_file(chapter_dir / kChapterFile));
  return json::read<ChapterMeta>(text);
}

Status save_chapter(const fs::path& chapter_dir, const ChapterMeta& chapter) {
  TRY(create_dirs(chapter_dir));
  ChapterMeta copy = chapter;
  refresh_chapter(chapter_dir, copy);
  return write_file_atomic(chapter_dir / kChapterFile, json::to_pretty(copy));
}

Status save_chapter_page(const fs::path& chapter_dir, const ChapterMeta& chapter, std::size_t position) {
  TRY(create_dirs(chapter_dir));
  ChapterMeta copy = chapter;
  const bool manual = is_manual_status(copy.status);
  // One page alone is looked up file by file; the manual flags of all pages from listings.
  const FileProbe files = manual ? FileProbe::listing() : FileProbe{};
  for (std::size_t i = 0; i < copy.pages.size(); ++i) {
    // Without a manual status no flag is set, so no disk is needed to know it.
    if (i == position) refresh_page(chapter_dir, manual, copy.pages[i], files);
    else if (manual) apply_manual_flag(chapter_dir, manual, copy.pages[i], files);
    else copy.pages[i].manual_translation_missing = false;
  }
  copy.token_usage = chapter_token_usage(copy.pages);
  return write_file_atomic(chapter_dir / kChapterFile, chapter_record_text(chapter_dir, std::move(copy)));
}

// The steps look at each page's own files only, so a page at a time gives what the three
// steps over all pages in turn give. Each folder is listed once for all pages, which finds
// the same files as looking for each.
void refresh_chapter(const fs::path& chapter_dir, ChapterMeta& chapter) {
  const bool manual = is_manual_status(chapter.status);
  const FileProbe files = FileProbe::listing();
  for (auto& page : chapter.pages) refresh_page(chapter_dir, manual, page, files);
  chapter.token_usage = chapter_token_usage(chapter.pages);
}

void normalize_chapter_file_paths(const fs::path& chapter_dir, std::vector<MangaPage>& pages) {
  const FileProbe files = FileProbe::listing();
  for (auto& page : pages) normalize_page_file_paths(chapter_dir, page, files);
}

std::optional<fs::path> existing_source_image(const fs::path& chapter_dir, uint64_t index, const FileProbe& files) {
  const fs::path source_dir = source_image_dir(chapter_dir, files);
  for (auto extension : kSourceImageExtensions) {
    fs::path file = page_file(source_dir, index, "." + std::string(extension));
    if (files.exists(file)) return file;
  }
  return std::nullopt;
}

Result<fs::path> source_image_of(const fs::path& chapter_dir, const MangaPage& page) {
  fs::path image = existing_source_image(chapter_dir, page.index).value_or(fs::path(page.original_path));
  if (!resolves_inside(image, chapter_dir)) {
    return fail(
        fmt::format("Damaged chapter record: the image of page {} is outside the chapter folder", page.index + 1));
  }
  return image;
}

bool is_manual_status(std::string_view status) { return status.starts_with("manual"); }

bool has_manual_translation(const fs::path& chapter_dir, uint64_t index, const FileProbe& files) {
  return files.exists(compact_translation_path(chapter_dir, index)) ||
         files.exists(translation_full_path(chapter_dir, index, files));
}

std::optional<QualityMetadata> read_quality_metadata(const fs::path& path) {
  auto text = read_text_file(path);
  if (!text) return std::nullopt;
  auto root = json::parse(*text);
  if (!root) return std::nullopt;
  QualityMetadata meta;
  if (const json::Value* count = root->find("needs_review_count"); count && count->kind() == json::Value::Kind::UInt) {
    meta.needs_review_count = count->uint();
  }
  if (const json::Value* warnings = root->find("warnings"); warnings && warnings->is_array()) {
    meta.warning_count = warnings->items().size();
  }
  if (const json::Value* usage = root->find("token_usage"); usage && !usage->is_null()) {
    if (auto decoded = json::Codec<AiTokenUsage>::read(*usage)) meta.token_usage = std::move(*decoded);
  }
  return meta;
}

void sync_quality_metadata(const fs::path& chapter_dir, ChapterMeta& chapter) {
  const FileProbe files = FileProbe::listing();
  for (auto& page : chapter.pages) sync_page_quality_metadata(chapter_dir, page, files);
  chapter.token_usage = chapter_token_usage(chapter.pages);
}

void sync_page_quality_metadata(const fs::path& chapter_dir, MangaPage& page, const FileProbe& files) {
  const fs::path report = quality_path(chapter_dir, page.index);
  auto meta = files.exists(report) ? cached_quality_metadata(report) : std::nullopt;
  if (!meta) {
    page.token_usage.reset();
    return;
  }
  page.review_count = meta->needs_review_count;
  page.warning_count = meta->warning_count;
  page.token_usage = std::move(meta->token_usage);
}

std::optional<AiTokenUsage> chapter_token_usage(const std::vector<MangaPage>& pages) {
  std::optional<AiTokenUsage> total;
  for (const auto& page : pages) total = merge_token_usage(std::move(total), page.token_usage);
  return total;
}

}  // namespace pw
