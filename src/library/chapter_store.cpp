#include "library/chapter_store.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "library/chapter_paths.hpp"
#include "library/chapter_record_text.hpp"
#include "library/quality_report_cache.hpp"
#include "library/refreshed_pages.hpp"

namespace pw {
namespace {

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

// The folders a page's files are looked for in, found once for all the pages of a pass.
struct PageFolders {
  PageFolders(const fs::path& chapter_dir, const FileProbe& files)
      : source(source_image_dir(chapter_dir, files).native()),
        ocr(existing_dir(chapter_dir, kOcrDir, kLegacyOcrDir, files).native()),
        full_translation((chapter_dir / kFullTranslationDir).native()),
        legacy_translation((chapter_dir / kLegacyTranslationDir).native()),
        compact_translation((chapter_dir / kCompactTranslationDir).native()),
        rendered((chapter_dir / kRenderedImageDir).native()) {}

  std::vector<std::string> all() const {
    return {source, ocr, full_translation, legacy_translation, compact_translation, rendered};
  }

  std::string source;
  std::string ocr;
  std::string full_translation;  // also the quality reports and the overlays
  std::string legacy_translation;
  std::string compact_translation;
  std::string rendered;
};

// A page's file names, one at a time: its stem and a suffix; and the text of one such file's
// path, made in a buffer kept from name to name.
class PageFileName {
 public:
  explicit PageFileName(uint64_t index) : stem_(page_stem(index)) {}

  std::string_view with(std::string_view suffix, std::string_view more = {}) {
    name_.assign(stem_).append(suffix).append(more);
    return name_;
  }

  // `path_text` of `folder` / the name last made, as `fs::path` joins them.
  const std::string& path_text_in(std::string_view folder) {
    path_.assign(folder);
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_.append(name_);
    if (!is_valid_utf8(path_)) path_ = lossy_utf8(path_);
    return path_;
  }

 private:
  std::string stem_;
  std::string name_;
  std::string path_;
};

// Whether `folder` holds the file of `name`, a name just made by `file`; when it does, `text`
// is set to its path's text (a text already equal is left as it is).
template <class Text>
bool take_found(Text& text, std::string_view folder, std::string_view name, PageFileName& file,
                const FileProbe& files) {
  if (!files.exists_in(folder, name)) return false;
  const std::string& found = file.path_text_in(folder);
  if (text != found) text = found;
  return true;
}

// Each path as the chapter's path functions make it, kept only when the file is there; the
// source image keeps the record's text when none is found.
void normalize_page_file_paths(const PageFolders& folders, MangaPage& page, PageFileName& file,
                               const FileProbe& files) {
  for (auto extension : kSourceImageExtensions) {
    if (take_found(page.original_path, folders.source, file.with(".", extension), file, files)) break;
  }
  const auto take = [&](std::optional<std::string>& text, std::string_view folder, std::string_view name) {
    if (!take_found(text, folder, name, file, files)) text.reset();
  };
  take(page.translated_path, folders.rendered, file.with(".png"));
  take(page.ocr_path, folders.ocr, file.with(".json"));
  if (!take_found(page.translation_path, folders.full_translation, file.with(".json"), file, files)) {
    take(page.translation_path, folders.legacy_translation, file.with(".json"));
  }
  take(page.quality_path, folders.full_translation, file.with(".quality.json"));
  take(page.bbox_debug_path, folders.full_translation, file.with(".bbox.png"));
}

// A full translation, current or legacy.
bool has_full_translation(const PageFolders& folders, PageFileName& file, const FileProbe& files) {
  const std::string_view name = file.with(".json");
  return files.exists_in(folders.full_translation, name) || files.exists_in(folders.legacy_translation, name);
}

// The flag from `has_manual_translation`, whether a full translation is there being known.
bool manual_translation_missing(const PageFolders& folders, bool manual, bool full_translation, PageFileName& file,
                                const FileProbe& files) {
  return manual && !full_translation && !files.exists_in(folders.compact_translation, file.with(".txt"));
}

void take_quality_metadata(MangaPage& page, std::optional<QualityMetadata> meta) {
  if (!meta) {
    page.token_usage.reset();
    return;
  }
  page.review_count = meta->needs_review_count;
  page.warning_count = meta->warning_count;
  page.token_usage = std::move(meta->token_usage);
}

void refresh_page(const PageFolders& folders, bool manual, MangaPage& page, const FileProbe& files) {
  PageFileName file(page.index);
  normalize_page_file_paths(folders, page, file, files);
  page.manual_translation_missing =
      manual_translation_missing(folders, manual, page.translation_path.has_value(), file, files);
  if (!page.quality_path) return take_quality_metadata(page, std::nullopt);
  take_quality_metadata(page, cached_quality_metadata(folders.full_translation, file.with(".quality.json"), files));
}

}  // namespace

Result<ChapterMeta> read_chapter(const fs::path& chapter_dir) {
  ChapterMeta chapter = TRY(read_chapter_record(chapter_dir));
  refresh_chapter(chapter_dir, chapter);
  return chapter;
}

Result<ChapterMeta> read_chapter_record(const fs::path& chapter_dir) {
  std::string bytes = TRY(read_file_bytes(chapter_dir / kChapterFile, kMaxTextFileBytes));
  // The text last written was valid UTF-8 when made; only another text is checked.
  if (auto known = chapter_record_read(chapter_dir, bytes)) return std::move(*known);
  return json::read<ChapterMeta>(TRY(valid_utf8(std::move(bytes))));
}

Result<ChapterMeta> chapter_record_of_text(const fs::path& chapter_dir, std::string_view text) {
  if (auto known = chapter_record_read(chapter_dir, text)) return std::move(*known);
  return json::read<ChapterMeta>(text);
}

Status save_chapter(const fs::path& chapter_dir, const ChapterMeta& chapter) {
  TRY(create_dirs(chapter_dir));
  // Pages of its own, not shared with the caller's: the refresh keeps them for the next one.
  ChapterMeta copy = chapter_fields(chapter);
  copy.pages = std::vector<MangaPage>(chapter.pages.begin(), chapter.pages.end());
  refresh_chapter(chapter_dir, copy);
  return write_file_atomic(chapter_dir / kChapterFile, json::to_pretty(copy));
}

Status save_chapter_page(const fs::path& chapter_dir, const ChapterMeta& chapter, std::size_t position) {
  TRY(create_dirs(chapter_dir));
  const bool manual = is_manual_status(chapter.status);
  // One page alone is looked up file by file; the manual flags of all pages from listings.
  const FileProbe files = manual ? FileProbe::watched_listing() : FileProbe{};
  const PageFolders folders(chapter_dir, files);
  // The pages written: the caller's, shared, but copies of those the save changes.
  PageList pages = chapter.pages;
  if (position < pages.size()) refresh_page(folders, manual, pages[position], files);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i == position) continue;
    const MangaPage& held = std::as_const(pages)[i];
    // Without a manual status no flag is set, so no disk is needed to know it.
    bool missing = false;
    if (manual) {
      PageFileName file(held.index);
      missing = manual_translation_missing(folders, manual, has_full_translation(folders, file, files), file, files);
    }
    if (missing != held.manual_translation_missing) pages[i].manual_translation_missing = missing;
  }
  ChapterMeta fields = chapter_fields(chapter);
  fields.token_usage = chapter_token_usage(pages);
  return write_file_atomic(chapter_dir / kChapterFile, chapter_record_text(chapter_dir, fields, pages).pieces());
}

// The steps look at each page's own files only, so a page at a time gives what the three
// steps over all pages in turn give. Each folder is listed once for all pages, which finds
// the same files as looking for each; a watched folder's listing and reports are kept from
// the last pass but for the names changed since, and so is each page whose files did not change.
void refresh_chapter(const fs::path& chapter_dir, ChapterMeta& chapter) {
  const bool manual = is_manual_status(chapter.status);
  const FileProbe files = FileProbe::watched_listing();
  const PageFolders folders(chapter_dir, files);
  std::vector<std::string> folder_texts = folders.all();
  std::vector<FolderLook> looks;
  for (const std::string& folder : folder_texts) looks.push_back(files.look(folder));
  RefreshedPages kept = RefreshedPages::take(chapter_dir.native(), std::move(folder_texts), std::move(looks), manual);
  PageList& pages = chapter.pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (kept.reuse(i, pages, page_stem(std::as_const(pages)[i].index))) continue;
    SharedPage<MangaPage> before = pages.shared(i);
    refresh_page(folders, manual, pages[i], files);  // on a copy of a shared page
    // A page the refresh left as it was stays the page it was.
    if (std::as_const(pages)[i] == *before) pages.set_shared(i, before);
    kept.keep(i, std::move(before), pages.shared(i));
  }
  kept.trim(chapter.pages.size());
  RefreshedPages::put(std::move(kept));
  chapter.token_usage = chapter_token_usage(chapter.pages);
}

void normalize_chapter_file_paths(const fs::path& chapter_dir, PageList& pages) {
  const FileProbe files = FileProbe::listing();
  const PageFolders folders(chapter_dir, files);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PageFileName file(std::as_const(pages)[i].index);
    normalize_page_file_paths(folders, pages[i], file, files);
  }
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
  for (std::size_t i = 0; i < chapter.pages.size(); ++i)
    sync_page_quality_metadata(chapter_dir, chapter.pages[i], files);
  chapter.token_usage = chapter_token_usage(chapter.pages);
}

void sync_page_quality_metadata(const fs::path& chapter_dir, MangaPage& page, const FileProbe& files) {
  const fs::path report = quality_path(chapter_dir, page.index);
  take_quality_metadata(page, files.exists(report) ? cached_quality_metadata(report) : std::nullopt);
}

}  // namespace pw
