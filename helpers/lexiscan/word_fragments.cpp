#include "lexiscan/word_fragments.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "lexiscan/cjk_spacing.hpp"
#include "lexiscan/line_merge.hpp"

namespace pw::helpers {
namespace {

BBox bounds_of(const BBox& a, const BBox& b) {
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// A word less than this share of the line's typical letter height is a speck, not a word.
constexpr double kSpeckHeight = 0.5;
// A word of symbols alone, or of one or two letters, read with less confidence than this and
// this much less than the surest other word of its line is texture read as text. Real short
// words ("I", "a", "OK", "!?") are read about as surely as their neighbours.
constexpr float kSureWord = 0.65f;
constexpr float kLessSure = 0.25f;
constexpr std::size_t kShortWord = 2;
// Marks at a word's ends (before its first letter, after its last) are texture when the word is
// read this unsurely: a real quote or full stop leaves the word as sure as a bare one.
constexpr float kUnsureEnds = 0.55f;
// Sizes, in the line's typical letter heights, past which a mark at a word's end is no
// punctuation: quotes are small and high, other marks no taller than a tall letter.
constexpr double kQuoteSize = 0.6;
constexpr double kQuoteWidth = 0.8;
constexpr double kMarkHeight = 1.2;
constexpr double kMarkWidth = 1.0;
// A hyphen or full stop between two letters ("well-known", "e.g") is no taller than this share
// of the line's typical letter height.
constexpr double kJoiningMarkHeight = 0.35;

bool is_letter(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// Marks that stand between two letters of a word: apostrophes and hyphens ("don't", "well-known"),
// the full stops of abbreviations ("e.g"), "and/or", "R&D".
bool joins_letters(char32_t c) {
  return c == U'\'' || c == U'\u2019' || c == U'-' || c == U'\u2010' || c == U'.' || c == U'/' || c == U'&';
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::ranges::nth_element(values, middle);
  return *middle;
}

// The line's letters and digits: their median height (0 when it has none) and the median of
// their tops, which lies about at the top of the small letters.
struct LineLetters {
  double height = 0, top = 0;
};

LineLetters line_letters(const std::vector<ReadWord>& words) {
  std::vector<double> heights, tops;
  for (const ReadWord& word : words) {
    for (const ReadSymbol& symbol : word.symbols) {
      if (letters_and_digits(symbol.text) == 0) continue;
      heights.push_back(symbol.box.h);
      tops.push_back(symbol.box.y);
    }
  }
  return {median(std::move(heights)), median(std::move(tops))};
}

bool is_quote(char32_t c) { return c == U'\'' || c == U'"' || c == U'`' || (c >= U'\u2018' && c <= U'\u201F'); }

bool is_bracket(char32_t c) { return c == U'(' || c == U')' || c == U'[' || c == U']' || c == U'{' || c == U'}'; }

bool is_dash(char32_t c) { return c == U'-' || (c >= U'\u2010' && c <= U'\u2015'); }

bool ends_sentence(char32_t c) {
  return c == U'.' || c == U',' || c == U'!' || c == U'?' || c == U';' || c == U'\u2026';
}

// A mark of the size and place punctuation has, beside the line's letters: quotes stand above
// the small letters.
bool punctuation_sized(char32_t c, const BBox& box, const LineLetters& line) {
  const double typical = line.height;
  if (is_quote(c)) {
    return box.h <= kQuoteSize * typical && box.w <= kQuoteWidth * typical && box.y + box.h / 2 <= line.top;
  }
  if (is_bracket(c)) return box.w <= kMarkWidth * typical;
  return box.h <= kMarkHeight * typical && (is_dash(c) || box.w <= kMarkWidth * typical);
}

// Chinese and Japanese have small marks of their own ("ー", "。", small kana) and are judged
// by the reader's other rules.
bool has_cjk(std::string_view text) { return std::ranges::any_of(utf8_to_utf32(text), is_unspaced_cjk); }

bool is_fragment(const std::vector<ReadWord>& words, std::size_t i, double typical) {
  const ReadWord& word = words[i];
  if (has_cjk(word.text)) return false;
  if (word.box.h < kSpeckHeight * typical) return true;
  if (letters_and_digits(word.text) > kShortWord || word.confidence >= kSureWord) return false;
  float surest = 0;
  for (std::size_t j = 0; j < words.size(); ++j) {
    if (j != i && letters_and_digits(words[j].text) > 0) surest = std::max(surest, words[j].confidence);
  }
  return word.confidence < surest - kLessSure;
}

// The word's symbols without the marks at its ends that are texture glued to its letters
// ("lamp*", "#,.quick", "“river" with a stroke of hatching read as the quote): marks of no
// punctuation's size, and in a word read unsurely any; a sentence's closing marks after the
// letters stay (the recognizer's boxes of small marks are rough). Marks
// beside digits ("(1)", "$5") are left alone.
std::vector<ReadSymbol> without_texture_ends(const ReadWord& word, const LineLetters& line) {
  const auto& symbols = word.symbols;
  const auto glyph = [&](std::size_t i) {
    const std::u32string g = utf8_to_utf32(symbols[i].text);
    return g.size() == 1 ? g[0] : U'\0';
  };
  const auto is_mark = [&](std::size_t i) { return glyph(i) != U'\0' && !is_letter(glyph(i)); };
  const auto is_texture = [&](std::size_t i, bool trailing) {
    if (trailing && ends_sentence(glyph(i))) return false;
    return !punctuation_sized(glyph(i), symbols[i].box, line) || word.confidence < kUnsureEnds;
  };
  std::size_t first = 0, last = symbols.size();
  while (first < last && is_mark(first)) ++first;
  while (last > first && is_mark(last - 1)) --last;
  if (first == last) return symbols;
  std::size_t from = 0, to = symbols.size();
  if (is_alphabetic(glyph(first))) {
    while (from < first && is_texture(from, false)) ++from;
  }
  if (is_alphabetic(glyph(last - 1))) {
    to = last;
    while (to < symbols.size() && !is_texture(to, true)) ++to;
  }
  return {symbols.begin() + std::ptrdiff_t(from), symbols.begin() + std::ptrdiff_t(to)};
}

// A mark that joins letters with the size and place it has between them: an apostrophe as small
// and high as a quote, a hyphen or full stop a short bar or dot. Bits of texture in the gap
// between two words read as these too ("kept'his", "The-river").
bool joining_sized(char32_t c, const BBox& box, const LineLetters& line) {
  if (line.height <= 0) return true;
  if (is_quote(c)) return punctuation_sized(c, box, line);
  if (is_dash(c) || c == U'.') return box.h <= kJoiningMarkHeight * line.height;
  return true;
}

// The symbols' text with the marks inside it that no word has there turned to word breaks: a
// mark other than those that join letters, or one of those of another size or place, standing
// between two letters (bits of texture in the gap between two words, read as "," or "‘").
// Digits are left alone ("1,000", "3:30").
std::string without_stray_marks(const std::vector<ReadSymbol>& symbols, const LineLetters& line) {
  std::vector<std::u32string> glyphs;
  for (const ReadSymbol& symbol : symbols) glyphs.push_back(utf8_to_utf32(symbol.text));
  const auto letter_at = [&](std::size_t i) { return glyphs[i].size() == 1 && is_alphabetic(glyphs[i][0]); };
  std::u32string text;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const bool between_letters = i > 0 && i + 1 < glyphs.size() && letter_at(i - 1) && letter_at(i + 1);
    const bool stray = between_letters && glyphs[i].size() == 1 && !is_letter(glyphs[i][0]) &&
                       !(joins_letters(glyphs[i][0]) && joining_sized(glyphs[i][0], symbols[i].box, line));
    if (!stray) text += glyphs[i];
    else if (!text.empty() && text.back() != U' ') text += U' ';
  }
  return utf32_to_utf8(text);
}

}  // namespace

KeptWords without_fragments(const std::vector<ReadWord>& words) {
  KeptWords kept;
  const LineLetters line = line_letters(words);
  const double typical = line.height;
  double confidence = 0;
  int count = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A line of one word is judged as a whole by the reader.
    if (words.size() >= 2 && typical > 0 && is_fragment(words, i, typical)) {
      kept.changed = true;
      continue;
    }
    std::string text = words[i].text;
    if (!has_cjk(text)) {
      std::string cleaned =
          without_stray_marks(typical > 0 ? without_texture_ends(words[i], line) : words[i].symbols, line);
      // Symbols that do not spell the word (a ligature) leave it as read.
      std::string spelled;
      for (const ReadSymbol& symbol : words[i].symbols) spelled += symbol.text;
      if (spelled == text && cleaned != text) text = std::move(cleaned), kept.changed = true;
    }
    if (text.empty()) continue;
    confidence += words[i].confidence;
    kept.box = count == 0 ? words[i].box : bounds_of(kept.box, words[i].box);
    ++count;
    kept.text += (kept.text.empty() ? "" : " ") + text;
  }
  kept.confidence = count > 0 ? float(confidence / double(count)) : 0;
  return kept;
}

}  // namespace pw::helpers
