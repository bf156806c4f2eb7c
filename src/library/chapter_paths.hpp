// Where chapters live on disk and what every per-page file is called.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_dirs.hpp"
#include "core/file_probe.hpp"
#include "core/result.hpp"

namespace pw {

namespace fs = std::filesystem;

// The six sub-folders of a chapter folder, in creation order. Existing chapters are read by
// these exact names.
inline constexpr std::string_view kSourceImageDir = "a1340c";
inline constexpr std::string_view kOcrDir = "26acc7";
inline constexpr std::string_view kCompactOcrDir = "067bca";
inline constexpr std::string_view kCompactTranslationDir = "3e7301";
inline constexpr std::string_view kFullTranslationDir = "08aaf6";
inline constexpr std::string_view kRenderedImageDir = "f83a7c";
inline constexpr std::array<std::string_view, 6> kChapterSubdirs{
    kSourceImageDir, kOcrDir, kCompactOcrDir, kCompactTranslationDir, kFullTranslationDir, kRenderedImageDir};

// Names of older chapter folders.
inline constexpr std::string_view kLegacySourceImageDir = "original";
inline constexpr std::string_view kLegacyOcrDir = "ocr";
inline constexpr std::string_view kLegacyRenderedImageDir = "translated";
inline constexpr std::string_view kLegacyTranslationDir = "translations";

inline constexpr std::string_view kManualDir = "manual";
inline constexpr std::string_view kChapterFile = "chapter.json";

// The source-image extensions found again when a record's paths are recomputed, in order.
inline constexpr std::array<std::string_view, 4> kSourceImageExtensions{"jpg", "jpeg", "png", "webp"};

// "chapters/<id>" under the data root. The id must be one plain folder name.
Result<fs::path> chapter_dir(const fs::path& data_root, std::string_view chapter_id);

// The functions that look for files on the disk take where to look (the disk by default).
fs::path existing_dir(const fs::path& chapter_dir, std::string_view current, std::string_view legacy,
                      const FileProbe& files = {});
Status create_chapter_dirs(const fs::path& chapter_dir);

// "page_" and index + 1, zero-padded to three digits.
std::string page_stem(uint64_t index);
// `folder`/page_NNN + suffix (".json", ".quality.json", "." + an image extension, ...).
fs::path page_file(const fs::path& folder, uint64_t index, std::string_view suffix);

fs::path source_image_dir(const fs::path& chapter_dir, const FileProbe& files = {});
fs::path ocr_in_path(const fs::path& chapter_dir, uint64_t index, const FileProbe& files = {});
fs::path compact_ocr_path(const fs::path& chapter_dir, uint64_t index);
fs::path compact_translation_path(const fs::path& chapter_dir, uint64_t index);
fs::path translation_full_write_path(const fs::path& chapter_dir, uint64_t index);
fs::path legacy_translation_path(const fs::path& chapter_dir, uint64_t index);
fs::path translation_full_path(const fs::path& chapter_dir, uint64_t index, const FileProbe& files = {});
fs::path quality_path(const fs::path& chapter_dir, uint64_t index);
fs::path bbox_debug_path(const fs::path& chapter_dir, uint64_t index);
fs::path vision_fix_backup_path(const fs::path& chapter_dir, uint64_t index);
fs::path translated_image_path(const fs::path& chapter_dir, uint64_t index);

// The slug of a title: lowercase letters and digits, other runs as one "_", at most 64
// characters, "untitled" when nothing is left.
std::string slug_component(std::string_view title);

// "<manga slug>_<chapter slug>", each slug capped so that `prefix` + id fits a 255-byte file name.
std::string upload_chapter_id(std::string_view manga_title, std::string_view chapter_title,
                              std::string_view prefix = "");

}  // namespace pw
