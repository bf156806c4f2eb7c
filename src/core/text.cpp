/*
 * Decodes, checks, repairs and measures UTF-8, with ICU supplying the Unicode properties,
 * lowercasing and character boundaries. One decoder, utf8_sequence, judges what is well formed;
 * validation and trimming call it directly, while error texts and the lossy conversions reach it
 * through walk_utf8 and its two callbacks. No state is shared between calls. Functions that return
 * a string_view hand back a part of their argument, so the result lives no longer than the text
 * passed in.
 */
#include "core/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace pw {
namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it is invalid;
// `consumed` is set to the length of the maximal invalid prefix in that case.
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t& cp, std::size_t& invalid_len) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const std::size_t left = s.size() - i;
  const unsigned char c0 = b(0);
  invalid_len = 1;
  if (c0 < 0x80) {
    cp = c0;
    return 1;
  }
  std::size_t len;
  // The range of the second byte depends on the lead byte. After E0 and F0 a higher minimum shuts
  // out overlong forms, after ED a lower maximum shuts out the surrogates D800 to DFFF, and after
  // F4 one shuts out values above 10FFFF. C0 and C1 could start only overlong forms, so they fall
  // through to the invalid case.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2;
    cp = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3;
    cp = c0 & 0x0F;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4;
    cp = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= left) {
      invalid_len = k;
      return 0;
    }
    const unsigned char ck = b(k);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    // The offending byte is not counted, because it may start a sequence of its own. For E2 82 41
    // the loop fails at k = 2, so two bytes are reported as invalid and the walk goes on with 41,
    // the letter "A".
    if (ck < min || ck > max) {
      invalid_len = k;
      return 0;
    }
    cp = (cp << 6) | (ck & 0x3F);
  }
  return len;
}

// Walks the text: on_valid(code point, offset, length) for each well-formed sequence,
// on_invalid(offset, length) for each maximal invalid one; a callback returning false stops.
template <class OnValid, class OnInvalid>
bool walk_utf8(std::string_view s, OnValid on_valid, OnInvalid on_invalid) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t bad;
    const std::size_t n = utf8_sequence(s, i, cp, bad);
    if (n == 0 ? !on_invalid(i, bad) : !on_valid(cp, i, n)) return false;
    i += n == 0 ? bad : n;
  }
  return true;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ASCII, the bulk of most texts (records, paths), is passed eight bytes at a time.
    std::uint64_t word;
    // A word passes when no byte in it has its top bit set, so byte order does not matter, and
    // memcpy allows any alignment. Otherwise one sequence is decoded and the word test is tried
    // again from the new position; the last few bytes also take that slower path.
    if (i + sizeof word <= bytes.size()) {
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
    char32_t cp;
    std::size_t bad;
    const std::size_t n = utf8_sequence(bytes, i, cp, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::optional<std::string> utf8_error_description(std::string_view bytes) {
  std::optional<std::string> description;
  walk_utf8(
      bytes, [](char32_t, std::size_t, std::size_t) { return true; },
      [&](std::size_t at, std::size_t bad) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (lead >= 0xC2 && lead <= 0xF4 && at + bad == bytes.size()) {  // a valid start cut off by the end
          description = "incomplete utf-8 byte sequence from index " + std::to_string(at);
        } else {
          description = "invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " + std::to_string(at);
        }
        return false;
      });
  return description;
}

// Expects a Unicode scalar value. The lead byte carries the length and the top bits, and each
// following byte carries six more: U+20AC gives E2, 82, AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string lossy_utf8(std::string_view bytes) {
  // Valid input is copied whole. The slower walk below is for damaged text, where a one-byte error
  // grows to the three bytes of U+FFFD.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  walk_utf8(
      bytes,
      [&](char32_t, std::size_t at, std::size_t n) {
        out.append(bytes.substr(at, n));
        return true;
      },
      [&](std::size_t, std::size_t) {
        out += "\xEF\xBF\xBD";
        return true;
      });
  return out;
}

std::u32string utf8_to_utf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  walk_utf8(
      text,
      [&](char32_t cp, std::size_t, std::size_t) {
        out += cp;
        return true;
      },
      [&](std::size_t, std::size_t) {
        out += U'\uFFFD';
        return true;
      });
  return out;
}

std::string utf32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes that are not continuation bytes, which equals the number of code points only
  // for valid UTF-8.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Keeps one row of the distance table, so memory grows with b alone. After pass i, row[j] is the
// distance between the first i characters of a and the first j of b. For "ab" and "b" the row goes
// from 0 1 to 1 1 and then 2 1, so the result is 1.
std::size_t edit_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs the value from the previous
      // row as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string_view leading_characters(std::string_view text, std::size_t max_characters) {
  // No real character takes more than a handful of code points, so the break rules need only
  // this much of the text.
  const std::size_t enough = max_characters * 8;
  std::size_t end = 0;
  // Stops on the first byte of the code point after the allowed number, so the window handed to
  // ICU ends between code points.
  for (std::size_t points = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && ++points > enough) break;
  }
  // A user-perceived character has at least one code point, so a text with no more code points
  // than the limit fits whole and needs no break iterator.
  if (end == text.size() && code_point_count(text) <= max_characters) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(end), &status), &utext_close);
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return text.substr(0, end);
  breaks->setText(utext.get(), status);
  breaks->first();
  // The iterator reads UTF-8 through UText, so the boundary is a byte offset that substr can take
  // directly. DONE means the window holds fewer characters than asked for, and then the whole
  // window is returned.
  const int32_t boundary = breaks->next(static_cast<int32_t>(max_characters));
  return text.substr(0, boundary == icu::BreakIterator::DONE ? end : static_cast<std::size_t>(boundary));
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_numeric(char32_t c) {
  const auto category = u_charType(static_cast<UChar32>(c));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::string_view trim(std::string_view text) {
  // Walk scalar values from the front, then from the back.
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t cp;
    std::size_t bad;
    const std::size_t n = utf8_sequence(text, begin, cp, bad);
    if (n == 0 || !is_white_space(cp)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t cp;
    std::size_t bad;
    const std::size_t n = utf8_sequence(text, start, cp, bad);
    // The sequence must fill exactly the bytes from start to end. A stray continuation byte or a
    // cut sequence gives another length, so trimming stops there and malformed bytes stay in the
    // text.
    if (n != end - start || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string single_line_text(std::string_view text) {
  std::string out(trim(text));
  std::ranges::replace(out, '\n', ' ');
  return out;
}

std::string to_lower(std::string_view text) {
  bool ascii = true;
  // A single byte of 0x80 or above sends the whole text through ICU, which works on UTF-16; pure
  // ASCII avoids both conversions.
  for (unsigned char c : text) ascii &= c < 0x80;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // The root locale keeps the mapping independent of the process locale (no Turkish dotless i).
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One or two bytes are left over. For "Ma" the value is 4D6100 in hexadecimal, whose first three
  // six-bit groups are 19, 22 and 4, so the output is "TWE="; a single byte gives two letters and
  // two padding signs.
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace pw
