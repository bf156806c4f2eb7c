// Tesseract puts spaces between the words it finds in Chinese and Japanese text when the first
// model is of a language written with spaces, and reads their punctuation as ASCII; that text
// has no spaces and full-width marks.
#pragma once

#include <string>
#include <string_view>

namespace pw::helpers {

// Han, Hiragana, Katakana and the CJK and full-width punctuation.
bool is_unspaced_cjk(char32_t c);

// Hangul syllables and letters: Korean, set in columns as Chinese and Japanese are, but with
// spaces between words.
bool is_hangul(char32_t c);

// The text with the spaces removed that stand between two such characters.
std::string remove_cjk_word_spaces(std::string_view text);

// The text with each "!" and "?" that follows such a character (spaces and other such marks
// between) in its full-width form, as Chinese and Japanese are set: the recognizer reads the
// ASCII marks.
std::string full_width_marks(std::string_view text);

}  // namespace pw::helpers
