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
// The page's CJK lines are measured by those this sure with at least this many glyphs; a CJK
// line thinner than this share of their median thickness is no text.
constexpr float kSureLine = 0.7f;
constexpr std::size_t kMeasuredGlyphs = 3;
constexpr double kThinnestCjk = 0.5;

double thickness(const ReadLine& line) { return std::min(line.box.w, line.box.h); }

std::size_t glyphs_of(const ReadLine& line) {
  std::size_t glyphs = 0;
  for (char32_t c : utf8_to_utf32(line.text)) glyphs += !is_white_space(c);
  return glyphs;
}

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
  const std::size_t glyphs = glyphs_of(line);
  const double along = std::max(line.box.w, line.box.h);
  return glyphs > 0 && along / double(glyphs) <= kWidestCjkPitch * std::max(1.0, thickness(line));
}

void drop_thin_cjk_lines(std::vector<ReadLine>& lines) {
  std::vector<double> sure;
  for (const ReadLine& line : lines) {
    if (line.confidence >= kSureLine && glyphs_of(line) >= kMeasuredGlyphs && mostly_cjk({line}))
      sure.push_back(thickness(line));
  }
  if (sure.empty()) return;
  const auto middle = sure.begin() + std::ptrdiff_t(sure.size() / 2);
  std::ranges::nth_element(sure, middle);
  const double least = kThinnestCjk * *middle;
  std::erase_if(lines, [&](const ReadLine& line) { return thickness(line) < least && mostly_cjk({line}); });
}

}  // namespace pw::helpers
