// The full translation of one page, `page_NNN.json`: `TranslationPayload` with its
// `TranslationBlock`s. Every key is written, a none as null; reading skips unknown keys.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_record.hpp"
#include "core/result.hpp"

namespace pw {

struct TranslationBlock {
  std::string id;
  std::string source_text;
  std::optional<std::string> normalized_source_text;
  std::string translated_text;
  std::optional<double> confidence;
  std::optional<bool> needs_review;  // none counts as false where the flag is used
  std::optional<std::string> notes;
};

struct TranslationPayload {
  std::optional<std::string> page_summary;
  std::optional<std::string> source_language_detected;
  std::vector<TranslationBlock> translations;
};

template <>
struct json::Record<TranslationBlock> {
  static constexpr std::string_view name = "TranslationBlock";
  static constexpr auto fields = std::tuple{
      json::field("id", &TranslationBlock::id),
      json::field("source_text", &TranslationBlock::source_text),
      json::field("normalized_source_text", &TranslationBlock::normalized_source_text),
      json::field("translated_text", &TranslationBlock::translated_text),
      json::field("confidence", &TranslationBlock::confidence),
      json::field("needs_review", &TranslationBlock::needs_review),
      json::field("notes", &TranslationBlock::notes),
  };
};

template <>
struct json::Record<TranslationPayload> {
  static constexpr std::string_view name = "TranslationPayload";
  static constexpr auto fields = std::tuple{
      json::field("page_summary", &TranslationPayload::page_summary),
      json::field("source_language_detected", &TranslationPayload::source_language_detected),
      json::field("translations", &TranslationPayload::translations),
  };
};

// Reads a full translation JSON file. Errors: the file system's text, or the JSON reader's
// text with its line and column; no prefix.
Result<TranslationPayload> read_translation_payload(const std::filesystem::path& path);

// Writes the payload pretty-printed (two spaces), creating missing parent folders and
// replacing any older file atomically.
Status write_translation_payload(const std::filesystem::path& path, const TranslationPayload& payload);

}  // namespace pw
