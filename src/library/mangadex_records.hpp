// The replies of the web chapter source (the MangaDex API) that the chapter import reads:
// the at-home server of a chapter and the chapter's metadata with its manga relationship.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"

namespace pw {

// Mirrors the parts of two MangaDex replies that the import needs, as plain structs with a
// json::Record specialization for each. AtHomeResponse holds the server address with the chapter's
// hash and file names, which together lead to the page images. ChapterResponse wraps the chapter's
// own attributes and its relationships, among which the manga's titles are found. The key strings
// in the records must match the API's spelling, while the members they point to may be renamed
// freely.
struct AtHomeChapter {
  std::string hash;
  std::vector<std::string> data;  // page image file names, in page order
};

struct AtHomeResponse {
  std::string baseUrl;
  AtHomeChapter chapter;
};

// Both are optional, so a chapter with no title or no number can be told from one whose text is
// empty.
struct ChapterAttributes {
  std::optional<std::string> title;
  std::optional<std::string> chapter;  // the chapter number as text
};

// The map is ordered by language code, so iterating over it follows the codes and not the order of
// the reply.
struct MangaRelationshipAttributes {
  std::map<std::string, std::string> title;  // language code to title
};

// A chapter's relationships are of several kinds, told apart by `type`; the attributes are
// optional because an entry may come without them.
struct ChapterRelationship {
  std::string type;
  std::optional<MangaRelationshipAttributes> attributes;
};

struct ChapterData {
  ChapterAttributes attributes;
  std::vector<ChapterRelationship> relationships;
};

struct ChapterResponse {
  ChapterData data;
};

template <>
struct json::Record<AtHomeChapter> {
  static constexpr std::string_view name = "AtHomeChapter";
  static constexpr auto fields =
      std::tuple{json::field("hash", &AtHomeChapter::hash), json::field("data", &AtHomeChapter::data)};
};

template <>
struct json::Record<AtHomeResponse> {
  static constexpr std::string_view name = "AtHomeResponse";
  static constexpr auto fields =
      std::tuple{json::field("baseUrl", &AtHomeResponse::baseUrl), json::field("chapter", &AtHomeResponse::chapter)};
};

template <>
struct json::Record<ChapterAttributes> {
  static constexpr std::string_view name = "ChapterAttributes";
  static constexpr auto fields =
      std::tuple{json::field("title", &ChapterAttributes::title), json::field("chapter", &ChapterAttributes::chapter)};
};

template <>
struct json::Record<MangaRelationshipAttributes> {
  static constexpr std::string_view name = "MangaRelationshipAttributes";
  // The titles are the only attribute read here, whatever kind of relationship the attributes
  // belong to.
  static constexpr auto fields =
      std::tuple{json::field("title", &MangaRelationshipAttributes::title, json::kDefaulted)};
};

template <>
struct json::Record<ChapterRelationship> {
  static constexpr std::string_view name = "ChapterRelationship";
  static constexpr auto fields = std::tuple{json::field("type", &ChapterRelationship::type),
                                            json::field("attributes", &ChapterRelationship::attributes)};
};

template <>
struct json::Record<ChapterData> {
  static constexpr std::string_view name = "ChapterData";
  // `attributes` is listed without kDefaulted, unlike the relationships.
  static constexpr auto fields =
      std::tuple{json::field("attributes", &ChapterData::attributes),
                 json::field("relationships", &ChapterData::relationships, json::kDefaulted)};
};

template <>
struct json::Record<ChapterResponse> {
  static constexpr std::string_view name = "ChapterResponse";
  static constexpr auto fields = std::tuple{json::field("data", &ChapterResponse::data)};
};

}  // namespace pw
