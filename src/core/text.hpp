// Text helpers: UTF-8 checks and repair, Unicode trimming and lowercasing, Base64.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// True when the bytes are well-formed UTF-8 (NUL allowed).
bool is_valid_utf8(std::string_view bytes);

// Describes the first invalid sequence and its byte index ("invalid utf-8 sequence of 1 bytes
// from index 5", "incomplete utf-8 byte sequence from index 9"); none for valid UTF-8.
std::optional<std::string> utf8_error_description(std::string_view bytes);

// Decodes bytes as UTF-8, replacing each maximal invalid sequence with one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Decodes valid UTF-8 into Unicode scalar values; invalid input gives U+FFFD per sequence.
std::u32string utf8_to_utf32(std::string_view text);
std::string utf32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

// Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes Unicode White_Space from both ends.
std::string_view trim(std::string_view text);
inline bool is_blank(std::string_view text) { return trim(text).empty(); }

// A text as it stands on one "id: text" line: trimmed, each line feed turned into a space.
std::string single_line_text(std::string_view text);

// Full Unicode lowercase mapping (a character may become several), locale-independent.
std::string to_lower(std::string_view text);

// Unicode Alphabetic property and numeric general categories (Nd, Nl, No).
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);

// Number of Unicode scalar values in valid UTF-8.
std::size_t code_point_count(std::string_view text);

// Levenshtein distance over Unicode scalar values: the insertions, deletions and substitutions
// that turn one text into the other.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b);

// The text up to the end of its `max_characters`-th user-perceived character (grapheme
// cluster), so a cut never splits a letter from its marks; only the start of a long text is
// looked at. Valid UTF-8 in.
std::string_view leading_characters(std::string_view text, std::size_t max_characters);

// Standard alphabet, padded.
std::string base64_encode(std::string_view bytes);

}  // namespace pw
