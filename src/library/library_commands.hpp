// The library commands: list, load and delete chapters, page images, and opening a chapter's
// folders or one of the product's links.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "library/library_context.hpp"
#include "records/chapter_record.hpp"

namespace pw {

// One row of the chapter list.
struct ChapterListItem {
  std::string chapter_id;
  std::string title;
  std::optional<std::string> manga_title;
  std::string source_url;
  uint64_t page_count = 0;
  uint64_t rendered_count = 0;
  std::string status;
  std::string updated_at;
};

// The only links `open_external_url` opens: home, terms and privacy pages, support address.
inline constexpr std::array<std::string_view, 4> kAllowedLinks{
    "https://panelwright.app/",
    "https://panelwright.app/terms",
    "https://panelwright.app/privacy",
    "mailto:support@panelwright.app",
};

ChapterListItem chapter_list_item(const ChapterMeta& chapter);

// Every readable chapter, newest `updated_at` first.
Result<std::vector<ChapterListItem>> list_chapters(const LibraryContext& context);
// The same as the command's reply: `json::to_compact` of the list.
Result<std::string> list_chapters_json(const LibraryContext& context);
Result<ChapterMeta> load_chapter(const LibraryContext& context, std::string_view chapter_id);
// Removes the chapter folder, only when it lies strictly inside the chapters folder once
// symbolic links are resolved.
Status delete_chapter(const LibraryContext& context, std::string_view chapter_id);
Result<std::string> get_page_image(const LibraryContext& context, std::string_view chapter_id, uint64_t page_index,
                                   bool prefer_translated);

Status open_chapter_folder(const LibraryContext& context, std::string_view chapter_id);
Status open_original_folder(const LibraryContext& context, std::string_view chapter_id);
Status open_translated_folder(const LibraryContext& context, std::string_view chapter_id);
Status open_external_url(const LibraryContext& context, std::string_view url);

template <>
struct json::Record<ChapterListItem> {
  static constexpr std::string_view name = "ChapterListItem";
  static constexpr auto fields = std::tuple{
      json::field("chapter_id", &ChapterListItem::chapter_id),
      json::field("title", &ChapterListItem::title),
      json::field("manga_title", &ChapterListItem::manga_title),
      json::field("source_url", &ChapterListItem::source_url),
      json::field("page_count", &ChapterListItem::page_count),
      json::field("rendered_count", &ChapterListItem::rendered_count),
      json::field("status", &ChapterListItem::status),
      json::field("updated_at", &ChapterListItem::updated_at),
  };
};

}  // namespace pw
