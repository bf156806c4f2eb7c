// The per-page quality report `page_NNN.quality.json`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "records/token_usage.hpp"

namespace pw {

// A plain record with no checks of its own: nothing here ties the counts to each other or to
// `complete`, so whoever fills it must keep them consistent.
struct PageQualityReport {
  uint64_t page_index = 0;
  std::string source_language_setting;
  // Absent is distinct from an empty string: absent is written as null, an empty string as "".
  std::optional<std::string> source_language_detected;
  std::optional<std::string> page_summary;
  uint64_t total_blocks = 0;
  uint64_t translated_blocks = 0;
  uint64_t needs_review_count = 0;
  std::vector<std::string> warnings;
  // Starts false, so a report counts as incomplete until its builder sets this.
  bool complete = false;
  std::optional<AiTokenUsage> token_usage;
};

// Maps members to JSON keys for the writer. A new member needs an entry here too, or it stays out
// of the file; renaming a key string changes the file format.
template <>
struct json::Record<PageQualityReport> {
  static constexpr std::string_view name = "PageQualityReport";
  static constexpr auto fields = std::tuple{
      json::field("page_index", &PageQualityReport::page_index),
      json::field("source_language_setting", &PageQualityReport::source_language_setting),
      json::field("source_language_detected", &PageQualityReport::source_language_detected),
      json::field("page_summary", &PageQualityReport::page_summary),
      json::field("total_blocks", &PageQualityReport::total_blocks),
      json::field("translated_blocks", &PageQualityReport::translated_blocks),
      json::field("needs_review_count", &PageQualityReport::needs_review_count),
      json::field("warnings", &PageQualityReport::warnings),
      json::field("complete", &PageQualityReport::complete),
      json::field("token_usage", &PageQualityReport::token_usage),
  };
};

// Pretty JSON with every key, absent values as null; creates missing parent folders and
// replaces the file atomically. Errors: the file system's text.
Status write_quality_report(const std::filesystem::path& path, const PageQualityReport& report);

}  // namespace pw
