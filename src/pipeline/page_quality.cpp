/*
 * Turns a page's OCR blocks and their translations into counts and warnings.
 * `build_quality_report` indexes the OCR text by block id, then pairs each translated block with
 * its source text and puts the pair through the text checks and the confidence limit. Warnings
 * follow the order of the translations, and one block can give several.
 */
#include "pipeline/page_quality.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "core/text.hpp"
#include "settings/app_settings.hpp"

namespace pw {
namespace {

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_thai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

struct WordCounts {
  std::size_t words = 0;
  std::size_t words_with_ascii_letter = 0;
};

// Words are the non-empty runs between Unicode white space.
WordCounts count_words(std::u32string_view text) {
  WordCounts counts;
  bool in_word = false;
  bool has_letter = false;
  // Closes the open word, if there is one, so a run of several white space characters adds no
  // empty words.
  auto end_word = [&] {
    if (!in_word) return;
    ++counts.words;
    if (has_letter) ++counts.words_with_ascii_letter;
    in_word = has_letter = false;
  };
  for (char32_t c : text) {
    if (is_white_space(c)) {
      end_word();
      continue;
    }
    in_word = true;
    has_letter = has_letter || is_ascii_letter(c);
  }
  // Text that doesn't end in white space still has its last word open here.
  end_word();
  return counts;
}

// A Latin-letter source of two words or more whose short Thai translation has at least as
// many words: most likely the sounds written in Thai letters, not a translation.
bool looks_transliterated(std::u32string_view source, std::u32string_view translated) {
  constexpr std::size_t kMaxTranslatedLength = 60;
  if (translated.size() > kMaxTranslatedLength) return false;
  if (std::ranges::none_of(source, is_ascii_letter) || std::ranges::none_of(translated, is_thai)) return false;
  const std::size_t letter_words = count_words(source).words_with_ascii_letter;
  // Thai is normally written without spaces between words, so a real translation tends to have
  // fewer runs than its source. "Good morning" has 2 letter words: a Thai text in two runs is
  // flagged, one in a single run is not. A one-word source never is.
  return letter_words >= 2 && count_words(translated).words >= letter_words;
}

// A source of at most 3 bytes (one CJK character) with a translation of more than 24
// characters.
bool long_translation_from_tiny_block(std::string_view trimmed_source, std::size_t translated_length) {
  return trimmed_source.size() <= 3 && translated_length > 24;
}

}  // namespace

PageQualityReport build_quality_report(uint64_t page_index, const AiConfig& config, std::span<const OcrBlock> blocks,
                                       const TranslationPayload& payload, bool complete,
                                       std::optional<AiTokenUsage> token_usage) {
  // The views point into `blocks`, so the map must not outlive this call. When an id occurs twice,
  // the later block's text is used.
  std::unordered_map<std::string_view, std::string_view> ocr_text_by_id;
  uint64_t total_blocks = 0;
  for (const OcrBlock& block : blocks) {
    ocr_text_by_id.insert_or_assign(block.id, block.text);
    if (!is_blank(block.text)) ++total_blocks;
  }

  PageQualityReport report{
      .page_index = page_index,
      .source_language_setting = config.source_language,
      .source_language_detected = payload.source_language_detected,
      .page_summary = payload.page_summary,
      .total_blocks = total_blocks,
      .translated_blocks = payload.translations.size(),
      .complete = complete,
      .token_usage = std::move(token_usage),
  };
  for (const TranslationBlock& block : payload.translations) {
    // A missing confidence counts as full confidence, so it neither warns nor asks for review.
    const double confidence = block.confidence.value_or(1.0);
    const auto found = ocr_text_by_id.find(block.id);
    // The payload's own source text is used only for an id the OCR doesn't have; a blank OCR text
    // stays an empty source.
    const std::string_view source = trim(found != ocr_text_by_id.end() ? found->second : block.source_text);
    // A block that is both unsure and flagged counts once. A flagged block with confidence 0.9 is
    // counted here but gets no confidence warning below.
    if (confidence < kLowConfidence || block.needs_review.value_or(false)) ++report.needs_review_count;

    const std::u32string translated = utf8_to_utf32(block.translated_text);
    if (looks_transliterated(utf8_to_utf32(source), translated)) {
      report.warnings.push_back(fmt::format("{} may be transliterated instead of translated", block.id));
    }
    if (long_translation_from_tiny_block(source, translated.size())) {
      report.warnings.push_back(fmt::format("{} has a long translation from a tiny OCR block", block.id));
    }
    if (confidence < kLowConfidence) {
      report.warnings.push_back(fmt::format("{} has low confidence {:.2f}", block.id, confidence));
    }
  }
  return report;
}

}  // namespace pw
