/*
 * Decodes character references in one left-to-right pass over an attribute value. At each "&" the
 * scan tries a numeric or a named reference; both helpers look at the text after the "&" and give
 * the decoded text with the length they consumed, by which the scan moves on. When neither
 * matches, the "&" is copied and the scan goes on with the next character, so malformed input
 * comes through as written.
 */
#include "library/html_char_refs.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/text.hpp"

namespace pw {
namespace {

struct NamedRef {
  std::string_view name;
  std::string_view text;
};

constexpr NamedRef kNamedRefs[] = {
#include "library/html_char_refs_table.inc"
};

constexpr std::size_t kLongestName = 32;

std::optional<std::string_view> named_ref(std::string_view name) {
  // The binary search needs the included table sorted by name in byte order; an entry out of order
  // could be missed.
  const auto it = std::lower_bound(std::begin(kNamedRefs), std::end(kNamedRefs), name,
                                   [](const NamedRef& ref, std::string_view key) { return ref.name < key; });
  if (it == std::end(kNamedRefs) || it->name != name) return std::nullopt;
  return it->text;
}

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // The radix check turns away letters in a decimal reference: "a" gives 10, which is not below
  // 10, so the result is -1.
  return v < radix ? v : -1;
}

// The code point a numeric reference stands for.
char32_t numeric_ref_code_point(uint32_t value) {
  // C1 controls are read as windows-1252, as browsers do; 0 means "keep".
  static constexpr std::array<char32_t, 32> kC1{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  // "&#150;" is 0x96, entry 22 of the table, and becomes U+2013, an en dash.
  if (value >= 0x80 && value <= 0x9F && kC1[value - 0x80] != 0) return kC1[value - 0x80];
  return value;
}

// "&#..." at the start of `rest` (after the "&"): the decoded text and the length consumed.
std::optional<std::pair<std::string, std::size_t>> numeric_ref(std::string_view rest) {
  std::size_t i = 1;  // past "#"
  int radix = 10;
  if (i < rest.size() && (rest[i] == 'x' || rest[i] == 'X')) {
    radix = 16;
    ++i;
  }
  const std::size_t digits_start = i;
  uint32_t value = 0;
  for (; i < rest.size() && digit_value(rest[i], radix) >= 0; ++i) {
    // The value stops growing once it is past 0x10FFFF, so a long run of digits cannot wrap round
    // to a valid code point. The largest step, 0x10FFFF * 16 + 15, still fits in 32 bits.
    value = value > 0x10FFFF ? value : value * radix + static_cast<uint32_t>(digit_value(rest[i], radix));
  }
  // Without a digit, as in "&#;" or "&#x", nothing is consumed and the caller keeps the "&".
  if (i == digits_start) return std::nullopt;
  if (i < rest.size() && rest[i] == ';') ++i;
  std::string text;
  append_utf8(text, numeric_ref_code_point(value));
  return std::pair{std::move(text), i};
}

// A named reference at the start of `rest` (after the "&"), by the longest known name.
std::optional<std::pair<std::string_view, std::size_t>> named_ref_at(std::string_view rest) {
  std::size_t run = 0;
  while (run < rest.size() && run < kLongestName && is_ascii_alnum(rest[run])) ++run;
  // Names that end in ";" are looked up with it included, and are tried before the shorter forms
  // without it.
  if (run < rest.size() && rest[run] == ';') {
    if (auto text = named_ref(rest.substr(0, run + 1))) return std::pair{*text, run + 1};
  }
  for (std::size_t length = run; length > 0; --length) {
    auto text = named_ref(rest.substr(0, length));
    if (!text) continue;
    // In an attribute, "&copy=1" or "&notit" stay as written.
    if (length < rest.size() && (rest[length] == '=' || is_ascii_alnum(rest[length]))) return std::nullopt;
    return std::pair{*text, length};
  }
  return std::nullopt;
}

}  // namespace

std::string decode_html_attribute_value(std::string_view value) {
  if (value.find('&') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] != '&') {
      out += value[i++];
      continue;
    }
    const std::string_view rest = value.substr(i + 1);
    if (!rest.empty() && rest[0] == '#') {
      if (auto ref = numeric_ref(rest)) {
        out += ref->first;
        i += 1 + ref->second;
        continue;
      }
    } else if (auto ref = named_ref_at(rest)) {
      out += ref->first;
      i += 1 + ref->second;
      continue;
    }
    // Only the "&" is consumed here, so the characters after it are scanned as ordinary text.
    out += '&';
    ++i;
  }
  return out;
}

}  // namespace pw
