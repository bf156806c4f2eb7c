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

}  // namespace

KeptWords without_fragments(const std::vector<ReadWord>& words) {
  KeptWords kept;
  // A line of one word is judged as a whole by the reader.
  const double typical = words.size() >= 2 ? typical_height(words) : 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (typical > 0 && is_fragment(words, i, typical)) {
      kept.changed = true;
      continue;
    }
    kept.text += (kept.text.empty() ? "" : " ") + words[i].text;
  }
  return kept;
}

}  // namespace pw::helpers
