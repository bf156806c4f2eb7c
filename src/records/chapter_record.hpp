// The chapter record `chapter.json`: `ChapterMeta`, its pages `MangaPage` and the page state
// `PageStatus`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "records/page_list.hpp"
#include "records/token_usage.hpp"

namespace pw {

// The order is tied to `EnumNames<PageStatus>` below, which holds the names by position. A new
// state needs its name at the same place there and a larger array.
enum class PageStatus { Pending, Downloaded, OcrDone, Translated, Rendered, Failed };

// One page's entry in the record. An empty optional differs from a stored zero: a `review_count`
// of 0 is a count, an empty one means that none was recorded. A new member also needs an entry in
// `Record<MangaPage>` below to be part of the JSON.
struct MangaPage {
  uint64_t index = 0;
  std::string original_path;
  std::optional<std::string> translated_path;
  std::optional<std::string> ocr_path;
  std::optional<std::string> translation_path;
  std::optional<std::string> quality_path;
  std::optional<std::string> bbox_debug_path;
  std::optional<uint64_t> review_count;
  std::optional<uint64_t> warning_count;
  std::optional<AiTokenUsage> token_usage;
  PageStatus status = PageStatus::Pending;
  std::optional<std::string> error;
  bool manual_translation_missing = false;

  // Compares all members, so two pages that differ only in `error` or `token_usage` are unequal.
  // It needs `AiTokenUsage` to be comparable too, or the defaulted operator is deleted.
  bool operator==(const MangaPage&) const = default;
};

using PageList = SharedList<MangaPage>;

// The whole chapter. `page_count` is stored beside `pages`, and nothing in this type keeps the two
// equal. `status` is free text here, unlike the enum of a page.
struct ChapterMeta {
  std::string chapter_id;
  std::string source_url;
  std::string title;
  std::optional<std::string> manga_title;
  std::optional<std::string> target_language;
  uint64_t page_count = 0;
  uint64_t current_page = 0;
  std::string status;
  std::string created_at;
  std::string updated_at;
  PageList pages;
  std::optional<AiTokenUsage> token_usage;
};

// A freshly imported page: "downloaded", the given source image, nothing else.
MangaPage upload_page(uint64_t index, const std::filesystem::path& source_image);

// A shared list reads and writes as the plain list of its pages.
template <class Page>
struct json::Codec<SharedList<Page>> {
  using Plain = Codec<std::vector<Page>>;
  static std::string expecting() { return Plain::expecting(); }
  static Decoded<SharedList<Page>> read(const Value& v) { return shared(Plain::read(v)); }
  static Decoded<SharedList<Page>> read(Reader& in) { return shared(Plain::read(in)); }
  // Goes page by page through the page's own codec. Starting from an array makes an empty list
  // come out as an empty array.
  static Json write(const SharedList<Page>& list) {
    Json out = Json::array();
    for (const Page& page : list) out.push_back(Codec<Page>::write(page));
    return out;
  }

 private:
  // Both `read` overloads end here: a failed read hands its error on, a good one moves the vector
  // into the shared list.
  static Decoded<SharedList<Page>> shared(Decoded<std::vector<Page>> plain) {
    if (!plain) return std::unexpected(std::move(plain.error()));
    return SharedList<Page>(std::move(*plain));
  }
};

template <>
struct json::EnumNames<PageStatus> {
  // The index is the enumerator's value: `OcrDone` is 2 and stands for "ocr_done". Saved chapters
  // hold these texts, so a renamed one no longer matches older files.
  static constexpr std::array<std::string_view, 6> names{"pending",    "downloaded", "ocr_done",
                                                         "translated", "rendered",   "failed"};
};

template <>
struct json::Record<MangaPage> {
  static constexpr std::string_view name = "MangaPage";
  // The keys are texts of their own: a member can be renamed freely, while a changed key no longer
  // matches saved chapters.
  static constexpr auto fields = std::tuple{
      json::field("index", &MangaPage::index),
      json::field("original_path", &MangaPage::original_path),
      json::field("translated_path", &MangaPage::translated_path),
      json::field("ocr_path", &MangaPage::ocr_path),
      json::field("translation_path", &MangaPage::translation_path),
      json::field("quality_path", &MangaPage::quality_path),
      json::field("bbox_debug_path", &MangaPage::bbox_debug_path),
      json::field("review_count", &MangaPage::review_count),
      json::field("warning_count", &MangaPage::warning_count),
      json::field("token_usage", &MangaPage::token_usage),
      json::field("status", &MangaPage::status),
      json::field("error", &MangaPage::error),
      json::field("manual_translation_missing", &MangaPage::manual_translation_missing, json::kDefaulted),
  };
};

template <>
struct json::Record<ChapterMeta> {
  static constexpr std::string_view name = "ChapterMeta";
  // `pages` passes through the `SharedList` codec above and from there through
  // `Record<MangaPage>`. These specialisations have to be declared before any code makes the
  // compiler instantiate them.
  static constexpr auto fields = std::tuple{
      json::field("chapter_id", &ChapterMeta::chapter_id),
      json::field("source_url", &ChapterMeta::source_url),
      json::field("title", &ChapterMeta::title),
      json::field("manga_title", &ChapterMeta::manga_title),
      json::field("target_language", &ChapterMeta::target_language),
      json::field("page_count", &ChapterMeta::page_count),
      json::field("current_page", &ChapterMeta::current_page),
      json::field("status", &ChapterMeta::status),
      json::field("created_at", &ChapterMeta::created_at),
      json::field("updated_at", &ChapterMeta::updated_at),
      json::field("pages", &ChapterMeta::pages),
      json::field("token_usage", &ChapterMeta::token_usage),
  };
};

}  // namespace pw
