#include "word_fragments.hpp"

#include <algorithm>

#include "cjk_spacing.hpp"
#include "core/text.hpp"
#include "line_merge.hpp"

namespace pw::helpers {
namespace {

// A word less than this share of the line's typical letter height is a speck, not a word.
constexpr double kSpeckHeight = 0.5;
// A word of symbols alone, or of one or two letters, read with less confidence than this and
// this much less than the surest other word of its line is texture read as text. Real short
// words ("I", "a", "OK", "!?") are read about as surely as their neighbours.
constexpr float kSureWord = 0.65f;
constexpr float kLessSure = 0.25f;
constexpr std::size_t kShortWord = 2;

bool is_letter(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// Marks that stand between two letters of a word: apostrophes and hyphens ("don't", "well-known"),
// the full stops of abbreviations ("e.g"), "and/or", "R&D".
bool joins_letters(char32_t c) {
  return c == U'\'' || c == U'\u2019' || c == U'-' || c == U'\u2010' || c == U'.' || c == U'/' || c == U'&';
}

// The median height of the line's letters and digits; 0 when it has none.
double typical_height(const std::vector<ReadWord>& words) {
  std::vector<double> heights;
  for (const ReadWord& word : words) {
    for (const ReadSymbol& symbol : word.symbols) {
      if (letters_and_digits(symbol.text) > 0) heights.push_back(symbol.box.height);
    }
  }
  if (heights.empty()) return 0;
  const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
  std::ranges::nth_element(heights, middle);
  return *middle;
}

// Chinese and Japanese have small marks of their own ("ー", "。", small kana) and are judged
// by the reader's other rules.
bool has_cjk(std::string_view text) {
  return std::ranges::any_of(utf8_to_utf32(text), is_unspaced_cjk);
}

bool is_fragment(const std::vector<ReadWord>& words, std::size_t i, double typical) {
  const ReadWord& word = words[i];
  if (has_cjk(word.text)) return false;
  if (word.box.height < kSpeckHeight * typical) return true;
  if (letters_and_digits(word.text) > kShortWord || word.confidence >= kSureWord) return false;
  float surest = 0;
  for (std::size_t j = 0; j < words.size(); ++j) {
    if (j != i && letters_and_digits(words[j].text) > 0) surest = std::max(surest, words[j].confidence);
  }
  return word.confidence < surest - kLessSure;
}

// The word's text with the marks inside it that no word has there turned to word breaks: a
// mark other than those that join letters, standing between two letters (bits of texture in
// the gap between two words, read as "," or "‘"). Digits are left alone ("1,000", "3:30").
std::string without_stray_marks(const ReadWord& word) {
  std::vector<std::u32string> glyphs;
  for (const ReadSymbol& symbol : word.symbols) glyphs.push_back(utf8_to_utf32(symbol.text));
  const auto letter_at = [&](std::size_t i) { return glyphs[i].size() == 1 && is_alphabetic(glyphs[i][0]); };
  std::u32string text;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const bool between_letters = i > 0 && i + 1 < glyphs.size() && letter_at(i - 1) && letter_at(i + 1);
    const bool stray = between_letters && glyphs[i].size() == 1 && !is_letter(glyphs[i][0]) && !joins_letters(glyphs[i][0]);
    if (!stray) text += glyphs[i];
    else if (!text.empty() && text.back() != U' ') text += U' ';
  }
  return utf32_to_utf8(text);
}

}  // namespace

KeptWords without_fragments(const std::vector<ReadWord>& words) {
  KeptWords kept;
  const double typical = typical_height(words);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A line of one word is judged as a whole by the reader.
    if (words.size() >= 2 && typical > 0 && is_fragment(words, i, typical)) {
      kept.changed = true;
      continue;
    }
    std::string text = words[i].text;
    if (!has_cjk(text)) {
      std::string cleaned = without_stray_marks(words[i]);
      // Symbols that do not spell the word (a ligature) leave it as read.
      std::string spelled;
      for (const ReadSymbol& symbol : words[i].symbols) spelled += symbol.text;
      if (spelled == text && cleaned != text) text = std::move(cleaned), kept.changed = true;
    }
    kept.text += (kept.text.empty() ? "" : " ") + text;
  }
  return kept;
}

}  // namespace pw::helpers
