#include "lexiscan/reading_script.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "lexiscan/cjk_spacing.hpp"

namespace pw::helpers {
namespace {

// A line of Latin letters holds at least this many letters for each of its heights of length;
// any line of text, capitals and word spaces too, at least the fewer.
constexpr double kLatinLettersPerHeight = 1.2;
constexpr double kLeastLatinLettersPerHeight = 0.8;
// CJK glyphs of a line are at most this many of its thicknesses apart, centre to centre.
constexpr double kWidestCjkPitch = 1.7;

bool holds_letters(const std::vector<ReadLine>& lines, double per_height) {
  double letters = 0, room = 0;
  for (const ReadLine& line : lines) {
    letters += double(letters_and_digits(line.text));
    room += line.box.w / std::max(1.0, line.box.h);
  }
  return letters >= per_height * room;
}

}  // namespace

bool mostly_cjk(const std::vector<ReadLine>& lines) {
  std::size_t cjk = 0, all = 0;
  for (const ReadLine& line : lines) {
    for (char32_t c : utf8_to_utf32(line.text)) {
      const bool in_columns = is_unspaced_cjk(c) || is_hangul(c);
      cjk += in_columns;
      all += is_alphabetic(c) || is_numeric(c) || in_columns;
    }
  }
  // No letters at all is no reading in columns to trust either.
  return all > 0 && 2 * cjk >= all;
}

bool fits_latin(const std::vector<ReadLine>& lines) { return holds_letters(lines, kLatinLettersPerHeight); }

bool fills_its_box(const ReadLine& line) {
  if (!mostly_cjk({line})) return holds_letters({line}, kLeastLatinLettersPerHeight);
  std::size_t glyphs = 0;
  for (char32_t c : utf8_to_utf32(line.text)) glyphs += !is_white_space(c);
  const double along = std::max(line.box.w, line.box.h), across = std::min(line.box.w, line.box.h);
  return glyphs > 0 && along / double(glyphs) <= kWidestCjkPitch * std::max(1.0, across);
}

}  // namespace pw::helpers
