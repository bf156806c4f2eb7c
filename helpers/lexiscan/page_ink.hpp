// Preparing a page for the recognizer and finding where its text lies, with Leptonica: artwork
// painted out, light text on dark ground turned dark on light, and the ink left gathered into
// text regions (a bubble's lines or columns, a caption).
#pragma once

#include <vector>

#include "common/pix_image.hpp"
#include "lexiscan/line_merge.hpp"

namespace pw::helpers {

// An 8 bpp grey copy of the page in which
//   marks larger than a glyph that are mostly outline or hatching (bubble and panel outlines,
//     cross-hatching, speed lines) are painted white with their anti-aliased rim;
//   solid dark shapes larger than a glyph (black caption boxes, night panels) are inverted
//     inside their outline, so white letters on them become dark letters on white;
//   screentone dots, many small marks close together, are painted white, and so is all ink on
//     wide stretches of screentone or hatching and the hatching strokes near stretches of
//     hatching, so letters with a white halo lettered straight on the texture stand on clean
//     ground;
//   on a soft page (a web copy enlarged), specks beside the ink painted out are painted too, and
//     strokes of hatching with the screentone dots they crossed stuck on, close beside it:
//     compression breaks its thin strokes and dots into bits no rule above takes for texture.
// On a soft page `halo_copy`, when given, is set to a second copy that keeps the specks lying in
// a halo, further from the texture than compression's bits of it: the broken thin strokes and
// sound marks of haloed letters, but also bits of texture left between two halos. Columns are
// also read on it (see TesseractReader); elsewhere such specks pass for stray glyphs.
PixPtr recognition_copy(Pix* image, bool soft = false, PixPtr* halo_copy = nullptr);

struct TextRegion {
  int left = 0, top = 0, right = 0, bottom = 0;  // the ink's bounds, right and bottom exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct PageRegions {
  std::vector<TextRegion> regions;
  int glyph_size = 0;  // the typical size of a mark of the text, in pixels
};

// The clusters of glyph-sized ink of a recognition copy: marks closer than about half a glyph
// are one region, so a bubble's columns (and a caption's words) come as one.
PageRegions text_regions(Pix* copy);

// The ink of one column of a region (or of the band of its one line in rows), to be read on
// its own. A column's span is found from ink counts, so where texture beside it or between two
// columns sways it, its edge can cut the marks of its glyphs or take in a neighbour's strokes:
// then each mark of the copy within the region whose ink lies mostly within the column is taken
// whole, with its grey rim, on white, and nothing else, and the crop spans the column and those
// marks. A column that cuts no mark is taken as it lies. `placed` is set to where the crop lies
// on the copy; null on failure.
PixPtr column_ink(Pix* copy, const TextRegion& region, const TextRegion& column, TextRegion& placed);

// The crop of one column (see column_ink) with the strokes of texture at its ends painted white:
// a stroke of hatching cut short by the halo lies above the first glyph or below the last, apart
// from them, and reads as a glyph ("ン海が見える<"). A band of ink at an end, parted from the
// rest by an empty row, is texture when each of its marks but specks is a thin straight slanted
// stroke about half a column long or longer; a glyph's own slanted strokes join its other ones.
void clear_strokes_at_column_ends(Pix* crop);

// Ink counts of the copy's columns (vertical = true: one count per x) or rows within a region.
std::vector<int> ink_profile(Pix* copy, const TextRegion& region, bool per_column);

// The glyph-sized ink that no read line covers; screentone dots, hatching and large shapes are
// left out. Null when nothing is left.
PixPtr leftover_ink(Pix* copy, const std::vector<ReadLine>& lines);

}  // namespace pw::helpers
