// The text of one column read top to bottom. The recognizer's vertical models put a space between
// every two glyphs of Korean; a column keeps a space only where the gap between glyphs is a word
// space. An ASCII "!" set in a column lies on its side and reads as "-" after Hangul.
#pragma once

#include <string>
#include <vector>

#include "lexiscan/word_fragments.hpp"

namespace pw::helpers {

// The words of a column in reading order, joined with a space where the gap between two is at
// least `word_space` pixels, and without one elsewhere.
std::string column_text(const std::vector<ReadWord>& words, double word_space);

// The text with each "-" that follows Hangul (spaces and other such marks between) as "!".
std::string upright_hangul_marks(std::string_view text);

// The text without the marks at its start that no column of text starts with: a comma, a full stop,
// a dash, a quote or an angle read from a speck or a stroke of texture above the first glyph
// ("、僕の番だ", "- それは"). Spaces after them go too.
std::string without_leading_stray_marks(std::string_view text);

// The text without a short run of ASCII letters, digits and marks at its end that follows a Chinese,
// Japanese or Korean glyph: texture below a column's last glyph read as Latin ("聞こえる7 rr",
// "呼んでいるmm"). "!", "?", "." and closing brackets stay, and so does a longer run (an English
// phrase set after the glyph).
std::string without_trailing_stray_marks(std::string_view text);

// The number of glyphs to put in, take out or change to turn one text into the other, spaces left
// out of both.
std::size_t glyph_edits(std::string_view a, std::string_view b);

// Of several readings of one column, the one the others agree with most: whose glyph edits to
// them, each weighted by that reading's weight, sum least; of equals, the first. One reading
// comes out wrong by a speck more or less in one glyph, and others in other glyphs, so the
// reading nearest them all is most often right. Empty readings count as readings; 0 for none.
std::size_t agreed_reading(const std::vector<std::string>& texts, const std::vector<double>& weights);

}  // namespace pw::helpers
