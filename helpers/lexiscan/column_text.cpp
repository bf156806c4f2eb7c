#include "lexiscan/column_text.hpp"

#include <algorithm>
#include <numeric>

#include "core/text.hpp"
#include "lexiscan/cjk_spacing.hpp"

namespace pw::helpers {

std::string column_text(const std::vector<ReadWord>& words, double word_space) {
  std::string text;
  const ReadWord* above = nullptr;
  for (const ReadWord& word : words) {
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

std::size_t glyph_edits(std::string_view a, std::string_view b) {
  std::u32string x, y;
  for (const char32_t c : utf8_to_utf32(a))
    if (!is_white_space(c)) x += c;
  for (const char32_t c : utf8_to_utf32(b))
    if (!is_white_space(c)) y += c;
  std::vector<std::size_t> row(y.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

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
