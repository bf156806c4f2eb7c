/*
 * Joins words stacked down a column into one string, cleans misread marks from it and chooses
 * between rival readings. The functions share no state, and the cleaning steps decode to code
 * points first, so no character is cut in half.
 */
#include "lexiscan/column_text.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "lexiscan/cjk_spacing.hpp"

namespace pw::helpers {

std::string column_text(const std::vector<ReadWord>& words, double word_space) {
  std::string text;
  const ReadWord* above = nullptr;
  for (const ReadWord& word : words) {
    // Words must come from top to bottom: the gap runs from the bottom of the one above, so y 10,
    // height 20 and a next y of 45 give 15.
    if (above && !text.empty() && word.box.y - (above->box.y + above->box.h) >= word_space) text += ' ';
    text += word.text;
    above = &word;
  }
  return text;
}

std::string upright_hangul_marks(std::string_view text) {
  std::u32string out;
  bool after_hangul = false;
  for (char32_t c : utf8_to_utf32(text)) {
    // The flag stays set after a replacement, so a second hyphen in a row changes too.
    if (c == U'-' && after_hangul) c = U'!';
    else after_hangul = is_hangul(c) || (after_hangul && (c == U'!' || is_white_space(c)));
    out += c;
  }
  return utf32_to_utf8(out);
}

std::string without_leading_stray_marks(std::string_view text) {
  static constexpr std::u32string_view kStray = U"\u3001\u3002\uFF0C\uFF0E,.-=_'\"\u2018\u201C\u30FB<>;:";
  const std::u32string all = utf8_to_utf32(text);
  std::size_t start = 0;
  while (start < all.size() && (kStray.find(all[start]) != std::u32string_view::npos || is_white_space(all[start])))
    ++start;
  return utf32_to_utf8(all.substr(start));
}

namespace {

// A Chinese, Japanese or Korean letter; not one of their punctuation marks.
bool is_cjk_letter(char32_t c) {
  // U+30FC lies outside both ranges and still counts as a letter.
  const bool punctuation = (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF65);
  return (is_unspaced_cjk(c) && !punctuation) || is_hangul(c);
}

}  // namespace

std::string without_trailing_stray_marks(std::string_view text) {
  static constexpr std::size_t kMostStrayMarks = 3;
  const auto stray = [](char32_t c) {
    return c < 0x80 && std::u32string_view(U"!?.)]").find(c) == std::u32string_view::npos;
  };
  const std::u32string all = utf8_to_utf32(text);
  std::size_t end = all.size();
  std::size_t marks = 0;
  while (end > 0 && stray(all[end - 1])) marks += !is_white_space(all[--end]);
  const bool after_glyph = end > 0 && is_cjk_letter(all[end - 1]);
  // Only one to three marks right after a letter are dropped: "漢字 a1" becomes "漢字", while four
  // marks leave the text untouched, trailing spaces included.
  if (!after_glyph || marks == 0 || marks > kMostStrayMarks) return std::string(text);
  return utf32_to_utf8(all.substr(0, end));
}

std::size_t glyph_edits(std::string_view a, std::string_view b) {
  const auto glyphs = [](std::string_view text) {
    std::u32string out = utf8_to_utf32(text);
    // Readings that differ only in spacing count as equal.
    std::erase_if(out, is_white_space);
    return out;
  };
  return edit_distance(glyphs(a), glyphs(b));
}

// Picks the text with the smallest weighted sum of edits to the others; its own weight counts only
// against its rivals. Ties keep the earliest, an empty list gives 0, and `weights` needs an entry
// for each text.
std::size_t agreed_reading(const std::vector<std::string>& texts, const std::vector<double>& weights) {
  std::size_t best = 0;
  double least = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < texts.size(); ++j) {
      if (j != i) sum += weights[j] * double(glyph_edits(texts[i], texts[j]));
    }
    if (i == 0 || sum < least) best = i, least = sum;
  }
  return best;
}

}  // namespace pw::helpers
