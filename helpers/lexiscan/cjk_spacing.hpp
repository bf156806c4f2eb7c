// Tesseract puts spaces between the words it finds in Chinese and Japanese text when the first
// model is of a language written with spaces; that text has none.
#pragma once

#include <string>
#include <string_view>

namespace pw::helpers {

// Han, Hiragana, Katakana and the CJK and full-width punctuation.
bool is_unspaced_cjk(char32_t c);

// The text with the spaces removed that stand between two such characters.
std::string remove_cjk_word_spaces(std::string_view text);

}  // namespace pw::helpers
