// What the characters of a reading say about it against the room it takes: whether it is mostly
// of scripts set in columns too, whether Latin letters fill its room, and whether its glyphs
// are as close together as text's (texture read as text has few glyphs far apart).
#pragma once

#include <vector>

#include "lexiscan/line_merge.hpp"

namespace pw::helpers {

// Whether the lines are mostly of scripts set in columns too (Chinese, Japanese, Korean). A
// reading in columns that is mostly letters of a script written only in rows is a line of such
// letters cut into columns (a bubble's short English lines read downwards as "nnd").
bool mostly_cjk(const std::vector<ReadLine>& lines);

// Latin letters are narrower than their line is high: a reading with fewer letters than its
// lines have room for is bold CJK strokes read as Latin ("fais !" for four glyphs).
bool fits_latin(const std::vector<ReadLine>& lines);

// Whether the line's characters fill its box as text does: CJK glyphs are about as long as
// their line is thick, Latin letters narrower. Stripes of hatching read as "ンデロ" or "oe ett"
// spread a few glyphs over a long box.
bool fills_its_box(const ReadLine& line);

// Drops the CJK lines much thinner than the page's sure CJK lines: strokes of art or specks of
// texture read as a row of tiny glyphs ("ーー・・もまま" 4 px high among columns 20 px wide).
void drop_thin_cjk_lines(std::vector<ReadLine>& lines);

}  // namespace pw::helpers
