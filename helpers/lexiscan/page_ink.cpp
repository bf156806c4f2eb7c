#include "lexiscan/page_ink.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <leptonica/allheaders.h>

#include "lexiscan/ink_runs.hpp"

namespace pw::helpers {
namespace {

// Marks larger than this share of the image's shorter side are no glyphs.
constexpr int kLargestGlyphDivisor = 12;
// A screentone: at least this many tiny marks within a cell and its eight neighbours.
constexpr int kToneMarks = 14;
constexpr double kStrokeDensity = 0.15;
constexpr double kLineDensity = 0.1;
constexpr double kOutlineDensity = 0.12;
constexpr double kThickShare = 0.25;
// A solid shape holds at least this many holes (the letters written on it), and its ink
// fills this share of its outline.
constexpr int kLeastHoles = 3;
constexpr double kSolidShare = 0.6;
// Marks of one region lie closer than this share of the typical glyph size.
constexpr double kRegionReach = 0.75;
constexpr double kRegionReachAcross = 1.0;
// A hatching stroke: a straight diagonal line this thin (ink per pixel of its length), most of
// whose ink lies this close (pixels) to its box's diagonal, leaning at least this much (the
// shorter side of its box to the longer): level and upright strokes may be letters.
constexpr double kHatchThickness = 2.6;
constexpr double kHatchStraightness = 1.6;
constexpr double kHatchOnLine = 0.85;
constexpr double kHatchLean = 0.25;
// The narrowest halo (pixels) that parts a letter from the texture around it.
constexpr int kHaloLeast = 2;
// A mark with this share of its ink on the texture's ground is texture; a hatching stroke is
// texture within this many bricks of the ground (between two haloed columns, say).
constexpr double kOnGround = 0.5;
constexpr int kGroundReach = 6;
// A speck of texture is no longer than this many screentone dots.
constexpr double kSpeckOfTexture = 1.6;
// Specks further than this (pixels) from the texture painted out lie in a halo: bits of the
// thin strokes and marks of a haloed letter, which compression breaks off it too.
constexpr int kSpeckInHalo = 3;
// A screentone dot within this many pixels of a letter's mark, and further than kSpeckInHalo from
// the rest of the texture, lies in the letter's halo: a voicing mark or a stroke's end that
// compression left as small as a dot.
constexpr int kDotOfLetter = 2;
// On a soft page, hatching laid over screentone: a straight slanted band with dots stuck on,
// most of its ink within this many pixels of its box's diagonal, at most this much ink per
// pixel of its length, and at least this many screentone dots long.
constexpr double kDottedStrokeBand = 3.0;
constexpr double kDottedStrokeThickness = 4.0;
constexpr int kDottedStrokeDots = 3;

// A cluster of marks none larger than this share of the typical glyph (nor this many pixels)
// is specks of texture: every line of text holds a mark of at least about half a glyph.
constexpr int kSpeckDivisor = 3;
constexpr int kLeastSpeck = 5;
// A dash: a bar about as long as a glyph (shares of the typical glyph size), this many times
// longer than thick, its ink filling this share of its box (a brush dash wavers).
constexpr double kDashLength = 0.6;
constexpr double kDashLongest = 1.5;
constexpr int kDashThinness = 3;
constexpr double kDashDensity = 0.3;

// A stroke of texture at a column's end is at least this share of the column's width long; marks
// no longer than the second share are specks.
constexpr double kColumnStroke = 0.45;
constexpr double kColumnSpeck = 0.15;
// A glyph's short strokes (the top of "こ", the dots of "心") fill more of their boxes than this.
constexpr double kColumnStrokeDensity = 0.25;

// Pixels of a mark's anti-aliased rim, which the threshold leaves out, kept around the marks of a
// column read on its own.
constexpr int kColumnRim = 2;

struct Mark {
  PixPtr part;  // 1 bpp, the mark's box
  int x, y, w, h;
  int longer() const { return std::max(w, h); }
};

std::vector<Mark> marks_of(Pix* binary) {
  std::vector<Mark> marks;
  Pixa* parts = nullptr;
  Boxa* boxes = pixConnComp(binary, &parts, 8);
  for (int i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
    marks.push_back(Mark{PixPtr(pixaGetPix(parts, i, L_CLONE)), x, y, w, h});
  }
  boxaDestroy(&boxes);
  pixaDestroy(&parts);
  return marks;
}

int ink_of(Pix* pix) {
  l_int32 ink = 0;
  pixCountPixels(pix, &ink, nullptr);
  return ink;
}

// The part of the image within the rectangle.
PixPtr clipped(Pix* image, int x, int y, int w, int h) {
  Box* box = boxCreate(x, y, w, h);
  PixPtr part(pixClipRectangle(image, box, nullptr));
  boxDestroy(&box);
  return part;
}

PixPtr clipped(Pix* image, const TextRegion& r) { return clipped(image, r.left, r.top, r.width(), r.height()); }

// The share of a mark's box that its ink covers.
double density(const Mark& mark) { return double(ink_of(mark.part.get())) / (double(mark.w) * mark.h); }

// The mask grown by `grow` pixels on every side, its box as much larger.
PixPtr grown(Pix* mask, int grow) {
  PixPtr framed(pixAddBorder(mask, grow, 0));
  if (!framed || grow == 0) return framed;
  return PixPtr(pixDilateBrick(nullptr, framed.get(), 2 * grow + 1, 2 * grow + 1));
}

// Paints the mask (placed at x, y), grown by `grow` pixels, white on the grey copy.
void paint_white(Pix* gray, Pix* mask, int x, int y, int grow) {
  PixPtr rim = grown(mask, grow);
  pixPaintThroughMask(gray, rim.get(), x - grow, y - grow, 255);
}

// A solid dark shape (a black box, a night panel) with the holes in it (its letters): the
// shapes that a 7x7 opening keeps, so strokes, outlines and hatching joined to them fall away.
struct Solid {
  PixPtr filled;  // 1 bpp, its box
  int x, y;
};

std::vector<Solid> solid_shapes(Pix* binary, int largest) {
  std::vector<Solid> solids;
  PixPtr opened(pixOpenBrick(nullptr, binary, 7, 7));
  for (Mark& mark : marks_of(opened.get())) {
    if (mark.w < largest && mark.h < largest) continue;
    PixPtr holes(pixHolesByFilling(mark.part.get(), 4));
    if (!holes) continue;
    PixPtr filled(pixOr(nullptr, holes.get(), mark.part.get()));
    // Its letters are counted in the page's own ink within it: the opening can fill the thin dark
    // gaps between the glyphs of a column, which then make one hole.
    PixPtr ink = clipped(binary, mark.x, mark.y, mark.w, mark.h);
    if (!ink) continue;
    pixAnd(ink.get(), ink.get(), filled.get());
    PixPtr letters(pixHolesByFilling(ink.get(), 4));
    if (!letters) continue;
    l_int32 hole_count = 0;
    pixCountConnComp(letters.get(), 4, &hole_count);
    // A large glyph (of an enlarged tile) has a hole or two and much room inside its outline.
    if (hole_count < kLeastHoles || ink_of(mark.part.get()) < kSolidShare * ink_of(filled.get())) continue;
    solids.push_back(Solid{std::move(filled), mark.x, mark.y});
  }
  return solids;
}

// Inside a solid shape the page's grey inverted, and its anti-aliased rim white, so light
// letters on it read as dark on white.
void invert_inside(Pix* gray, Pix* original, const Solid& solid) {
  PixPtr inside =
      clipped(original, solid.x, solid.y, pixGetWidth(solid.filled.get()), pixGetHeight(solid.filled.get()));
  if (!inside) return;
  pixInvert(inside.get(), inside.get());
  paint_white(gray, solid.filled.get(), solid.x, solid.y, 2);
  pixCombineMaskedGeneral(gray, inside.get(), solid.filled.get(), solid.x, solid.y);
}

// A long thin line (hatching, a speed line) that is shorter than the largest glyph: its ink
// takes little of its box.
bool is_stroke(const Mark& mark, int length) { return mark.longer() >= length && density(mark) < kLineDensity; }

// Outlines, borders and hatching: marks of strokes so thin that a 5x5 erosion leaves little.
// Glyphs larger than that (an enlarged tile's) have thick strokes that stay.
bool is_outline(const Mark& mark) {
  if (density(mark) < kOutlineDensity) return true;
  PixPtr core(pixErodeBrick(nullptr, mark.part.get(), 5, 5));
  return double(ink_of(core.get())) < kThickShare * ink_of(mark.part.get());
}

// Tiny marks with many others around them: screentone.
std::vector<bool> tone_dots(const std::vector<Mark>& marks, int tiny, int cell) {
  std::map<std::pair<int, int>, int> counts;
  const auto cell_of = [&](const Mark& m) { return std::pair{(m.x + m.w / 2) / cell, (m.y + m.h / 2) / cell}; };
  for (const Mark& m : marks) {
    if (m.longer() <= tiny) ++counts[cell_of(m)];
  }
  std::vector<bool> tone(marks.size(), false);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].longer() > tiny) continue;
    const auto [cx, cy] = cell_of(marks[i]);
    int around = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (auto found = counts.find({cx + dx, cy + dy}); found != counts.end()) around += found->second;
      }
    }
    tone[i] = around >= kToneMarks;
  }
  return tone;
}

// Share of the mark's ink that lies within `band` pixels of the diagonal of its box that suits
// it better.
double share_on_diagonal(const Mark& mark, double band = kHatchStraightness) {
  int near_falling = 0, near_rising = 0, ink = 0;
  const double length = std::hypot(double(mark.w), double(mark.h));
  for (int y = 0; y < mark.h; ++y) {
    for (int x = 0; x < mark.w; ++x) {
      l_uint32 bit = 0;
      pixGetPixel(mark.part.get(), x, y, &bit);
      if (!bit) continue;
      ++ink;
      const double px = x + 0.5, py = y + 0.5;
      // Distances to the line from the top left corner to the bottom right, and to the other.
      near_falling += std::abs(px * mark.h - py * mark.w) / length <= band;
      near_rising += std::abs(px * mark.h + py * mark.w - double(mark.w) * mark.h) / length <= band;
    }
  }
  return ink > 0 ? double(std::max(near_falling, near_rising)) / ink : 0;
}

// No other ink lies within `gap` pixels of the mark.
bool stands_alone(Pix* binary, const Mark& mark, int gap) {
  Box* box = boxCreate(mark.x - gap, mark.y - gap, mark.w + 2 * gap, mark.h + 2 * gap);
  Box* clipped = nullptr;
  PixPtr around(pixClipRectangle(binary, box, &clipped));
  boxDestroy(&box);
  if (!around) return true;
  l_int32 x = 0, y = 0;
  boxGetGeometry(clipped, &x, &y, nullptr, nullptr);
  boxDestroy(&clipped);
  pixRasterop(around.get(), mark.x - x, mark.y - y, mark.w, mark.h, PIX_DST & PIX_NOT(PIX_SRC), mark.part.get(), 0, 0);
  return ink_of(around.get()) == 0;
}

// One stroke of hatching: a thin straight slanted line at least `length` long, or at least half
// that and standing alone (a bit of hatching between the halos of two letters; a short stroke
// of a letter lies close to the rest of it).
bool is_hatch_stroke(Pix* binary, const Mark& mark, int length) {
  const double diagonal = std::hypot(double(mark.w), double(mark.h));
  if (2 * diagonal < length || std::min(mark.w, mark.h) < kHatchLean * mark.longer()) return false;
  if (ink_of(mark.part.get()) > kHatchThickness * diagonal || share_on_diagonal(mark) < kHatchOnLine) return false;
  return diagonal >= length || stands_alone(binary, mark, kHaloLeast);
}

// The ground of screentone and hatching: the texture's marks closed by a brick wider than the
// gaps between them, then opened by a larger one so that lone marks fall away and only wide
// stretches of texture stay. Haloed letters lettered straight on it lie in its holes: their
// halo keeps the brick out of the letters.
PixPtr texture_ground(Pix* binary, const std::vector<Mark>& marks, const std::vector<bool>& texture, int brick) {
  PixPtr ground(pixCreateTemplate(binary));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (texture[i]) pixRasterop(ground.get(), m.x, m.y, m.w, m.h, PIX_PAINT, m.part.get(), 0, 0);
  }
  PixPtr closed(pixCloseBrick(nullptr, ground.get(), brick, brick));
  PixPtr wide(closed ? pixOpenBrick(nullptr, closed.get(), 2 * brick + 1, 2 * brick + 1) : nullptr);
  return PixPtr(wide ? pixSeedfillBinary(nullptr, wide.get(), closed.get(), 8) : nullptr);
}

// The share of the mark's ink that lies on the mask.
double share_on(const Mark& mark, Pix* mask) {
  PixPtr under = clipped(mask, mark.x, mark.y, mark.w, mark.h);
  if (!under) return 0;
  pixAnd(under.get(), under.get(), mark.part.get());
  return double(ink_of(under.get())) / std::max(1, ink_of(mark.part.get()));
}

// The longer side of the largest mark of the cluster: the ink under its shape (`shape`, 1 bpp,
// the size of its box at x, y), not all ink within its box, which may take in a neighbour's.
int largest_mark_of(Pix* binary, Pix* shape, int x, int y) {
  PixPtr inside = clipped(binary, x, y, pixGetWidth(shape), pixGetHeight(shape));
  if (!inside || !pixAnd(inside.get(), inside.get(), shape)) return 0;
  Boxa* parts = pixConnComp(inside.get(), nullptr, 8);
  int largest = 0;
  for (int i = 0; i < boxaGetCount(parts); ++i) {
    l_int32 pw = 0, ph = 0;
    boxaGetBoxGeometry(parts, i, nullptr, nullptr, &pw, &ph);
    largest = std::max({largest, pw, ph});
  }
  boxaDestroy(&parts);
  return largest;
}

// Marks no larger than `speck` within `reach` pixels of the ink painted out: bits of screentone
// and hatching that compression broke off, or that a threshold left of soft strokes. They pass
// for neither texture nor text and are read as stray glyphs or glued to the letters beside them.
void clear_specks_beside(Pix* gray, const std::vector<Mark>& marks, const std::vector<bool>& painted, Pix* cleared,
                         int speck, int reach) {
  PixPtr near(pixDilateBrick(nullptr, cleared, 2 * reach + 1, 2 * reach + 1));
  if (!near) return;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    if (!painted[i] && mark.longer() <= speck && share_on(mark, near.get()) > 0)
      paint_white(gray, mark.part.get(), mark.x, mark.y, 1);
  }
}

// The screentone dots that lie in a letter's halo (see kDotOfLetter) given back to `halo`, with
// their rim, from the page's grey `original`: the dots of "だ", "ぞ" or "で" are as small as the
// screentone's, and the tone rule takes them with it.
void restore_dots_in_halos(Pix* halo, Pix* original, const std::vector<Mark>& marks, const std::vector<bool>& tone,
                           const std::vector<bool>& painted, Pix* cleared, int speck) {
  PixPtr letters(pixCreateTemplate(cleared));
  if (!letters) return;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (!painted[i] && m.longer() > speck)
      pixRasterop(letters.get(), m.x, m.y, m.w, m.h, PIX_PAINT, m.part.get(), 0, 0);
  }
  const PixPtr near(pixDilateBrick(nullptr, letters.get(), 2 * kDotOfLetter + 1, 2 * kDotOfLetter + 1));
  if (!near) return;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& m = marks[i];
    if (!tone[i] || share_on(m, near.get()) == 0 || !stands_alone(cleared, m, kSpeckInHalo)) continue;
    const PixPtr grey = clipped(original, m.x - 1, m.y - 1, m.w + 2, m.h + 2);
    const PixPtr rim = grown(m.part.get(), 1);
    if (grey && rim && pixGetWidth(grey.get()) == pixGetWidth(rim.get()) &&
        pixGetHeight(grey.get()) == pixGetHeight(rim.get()))
      pixCombineMaskedGeneral(halo, grey.get(), rim.get(), m.x - 1, m.y - 1);
  }
}

// A stroke of hatching that crossed screentone, as a soft page keeps it: a straight band at least
// `length` long with the dots it crossed stuck on, leaning by at least kHatchLean once its
// thickness is taken off its box (an upright or level stroke of a glyph is as thick as its box).
bool is_dotted_stroke(const Mark& mark, int length) {
  const double diagonal = std::hypot(double(mark.w), double(mark.h));
  const double thickness = ink_of(mark.part.get()) / diagonal;
  if (diagonal < length || thickness > kDottedStrokeThickness) return false;
  if (std::min(mark.w, mark.h) - thickness < kHatchLean * mark.longer()) return false;
  return share_on_diagonal(mark, kDottedStrokeBand) >= kHatchOnLine;
}

// Dotted strokes (see is_dotted_stroke) within kHaloLeast pixels of the ink painted out, and in
// turn those beside them, painted white and added to `cleared`: compression parts them from the
// rest of the texture by a pixel or two, where a haloed letter lies further off. Those within
// `reach` of a letter (a mark as long that is no dotted stroke and stands clear of the texture)
// stay: which bits beside a haloed column go sways where the column is cut, and its reading.
void clear_dotted_strokes_beside(Pix* gray, const std::vector<Mark>& marks, std::vector<bool>& painted, Pix* cleared,
                                 int length, int reach) {
  PixPtr near(pixDilateBrick(nullptr, cleared, 2 * kHaloLeast + 1, 2 * kHaloLeast + 1));
  PixPtr letters(pixCreateTemplate(cleared));
  if (!near || !letters) return;
  std::vector<std::size_t> strokes;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    if (painted[i]) continue;
    if (is_dotted_stroke(mark, length)) strokes.push_back(i);
    else if (mark.longer() >= length && share_on(mark, near.get()) == 0)
      pixRasterop(letters.get(), mark.x, mark.y, mark.w, mark.h, PIX_PAINT, mark.part.get(), 0, 0);
  }
  const PixPtr near_letters(pixDilateBrick(nullptr, letters.get(), 2 * reach + 1, 2 * reach + 1));
  if (!near_letters) return;
  std::erase_if(strokes, [&](std::size_t i) { return share_on(marks[i], near_letters.get()) > 0; });
  for (bool more = !strokes.empty(); more;) {
    more = false;
    for (const std::size_t i : strokes) {
      const Mark& mark = marks[i];
      if (painted[i] || share_on(mark, near.get()) == 0) continue;
      paint_white(gray, mark.part.get(), mark.x, mark.y, 1);
      pixRasterop(cleared, mark.x, mark.y, mark.w, mark.h, PIX_PAINT, mark.part.get(), 0, 0);
      painted[i] = more = true;
    }
    if (more) near.reset(pixDilateBrick(nullptr, cleared, 2 * kHaloLeast + 1, 2 * kHaloLeast + 1));
    if (!near) return;
  }
}

}  // namespace

PixPtr recognition_copy(Pix* image, bool soft, PixPtr* halo_copy) {
  PixPtr gray(pixConvertTo8(image, 0));
  if (!gray) return nullptr;
  PixPtr original(pixCopy(nullptr, gray.get()));
  PixPtr binary(pixThresholdToBinary(gray.get(), 128));
  const int side = std::min(pixGetWidth(image), pixGetHeight(image));
  const int largest = std::max(60, side / kLargestGlyphDivisor);
  const int tiny = std::max(5, side / 200);
  const int stroke = std::max(30, side / 25);
  const std::vector<Solid> solids = solid_shapes(binary.get(), largest);
  for (const Solid& solid : solids) {
    pixRasterop(binary.get(), solid.x, solid.y, pixGetWidth(solid.filled.get()), pixGetHeight(solid.filled.get()),
                PIX_DST & PIX_NOT(PIX_SRC), solid.filled.get(), 0, 0);
  }
  const std::vector<Mark> marks = marks_of(binary.get());
  const std::vector<bool> tone = tone_dots(marks, tiny, 4 * tiny);
  std::vector<bool> texture(marks.size()), hatching(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    hatching[i] = !tone[i] && is_hatch_stroke(binary.get(), marks[i], 2 * tiny);
    texture[i] = tone[i] || hatching[i];
  }
  const int brick = tiny + 2;
  const int reach = 2 * kGroundReach * brick + 1;
  PixPtr ground = texture_ground(binary.get(), marks, texture, brick);
  // A stroke of hatching is texture near a stretch of hatching, not near screentone alone: there
  // a thin slanted stroke is as likely a glyph's (the left stroke of "が") whose fainter
  // crossing stroke the threshold lost.
  PixPtr hatched = texture_ground(binary.get(), marks, hatching, brick);
  PixPtr near_hatching(hatched ? pixDilateBrick(nullptr, hatched.get(), reach, reach) : nullptr);
  PixPtr cleared(pixCreateTemplate(binary.get()));
  std::vector<bool> painted(marks.size(), false);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Mark& mark = marks[i];
    if (tone[i] || (ground && share_on(mark, ground.get()) >= kOnGround) ||
        (hatching[i] && near_hatching && share_on(mark, near_hatching.get()) > 0)) {
      paint_white(gray.get(), mark.part.get(), mark.x, mark.y, 1);
    } else if (((mark.w >= largest || mark.h >= largest) && is_outline(mark)) || is_stroke(mark, stroke)) {
      paint_white(gray.get(), mark.part.get(), mark.x, mark.y, 2);
    } else {
      continue;
    }
    painted[i] = true;
    pixRasterop(cleared.get(), mark.x, mark.y, mark.w, mark.h, PIX_PAINT, mark.part.get(), 0, 0);
  }
  PixPtr halo_specks(soft && halo_copy ? pixCopy(nullptr, gray.get()) : nullptr);
  if (soft) {
    const int speck = int(kSpeckOfTexture * tiny);
    clear_specks_beside(gray.get(), marks, painted, cleared.get(), speck, brick);
    if (halo_specks) {
      restore_dots_in_halos(halo_specks.get(), original.get(), marks, tone, painted, cleared.get(), speck);
      clear_specks_beside(halo_specks.get(), marks, painted, cleared.get(), speck, kSpeckInHalo);
    }
    const std::vector<bool> before = painted;
    clear_dotted_strokes_beside(gray.get(), marks, painted, cleared.get(), kDottedStrokeDots * tiny, brick);
    for (std::size_t i = 0; halo_specks && i < marks.size(); ++i) {
      if (painted[i] && !before[i]) paint_white(halo_specks.get(), marks[i].part.get(), marks[i].x, marks[i].y, 1);
    }
  }
  for (const Solid& solid : solids) {
    invert_inside(gray.get(), original.get(), solid);
    if (halo_specks) invert_inside(halo_specks.get(), original.get(), solid);
  }
  if (halo_copy) *halo_copy = std::move(halo_specks);
  return gray;
}

// A dash ("一", "ー") is set in a glyph's square cell but inks a thin bar in its middle, so the
// gaps to its neighbours are wider than between other glyphs: for finding regions it fills its
// cell, or it parts its line or column and is dropped as too thin.
PixPtr dashes_as_cells(Pix* binary, const std::vector<Mark>& marks, int glyph_size) {
  PixPtr cells(pixCopy(nullptr, binary));
  if (!cells) return cells;
  for (const Mark& mark : marks) {
    const int longer = mark.longer(), thin = std::min(mark.w, mark.h);
    if (longer < glyph_size * kDashLength || longer > glyph_size * kDashLongest || thin * kDashThinness > longer)
      continue;
    if (density(mark) < kDashDensity) continue;
    Box* cell = boxCreate(mark.x + mark.w / 2 - longer / 2, mark.y + mark.h / 2 - longer / 2, longer, longer);
    pixSetInRect(cells.get(), cell);
    boxDestroy(&cell);
  }
  return cells;
}

PageRegions text_regions(Pix* copy) {
  PageRegions page;
  PixPtr binary(pixThresholdToBinary(copy, 128));
  std::vector<int> sizes;
  const std::vector<Mark> marks = marks_of(binary.get());
  for (const Mark& mark : marks) {
    if (mark.longer() >= 4) sizes.push_back(mark.longer());
  }
  if (sizes.empty()) return page;
  const auto upper = sizes.begin() + std::ptrdiff_t(sizes.size() * 3 / 4);
  std::ranges::nth_element(sizes, upper);
  page.glyph_size = *upper;
  // Word spaces are wider than the gaps between lines and columns.
  const int reach_x = std::clamp(int(kRegionReachAcross * page.glyph_size), 4, 80);
  const int reach_y = std::clamp(int(kRegionReach * page.glyph_size), 4, 60);
  const PixPtr cells = dashes_as_cells(binary.get(), marks, page.glyph_size);
  PixPtr joined(pixDilateBrick(nullptr, cells ? cells.get() : binary.get(), reach_x, reach_y));
  Pixa* shapes = nullptr;
  Boxa* clusters = pixConnComp(joined.get(), &shapes, 8);
  for (int i = 0; i < boxaGetCount(clusters); ++i) {
    Box* cluster = boxaGetBox(clusters, i, L_CLONE);
    l_int32 cx = 0, cy = 0;
    boxGetGeometry(cluster, &cx, &cy, nullptr, nullptr);
    Box* ink = nullptr;
    pixClipBoxToForeground(binary.get(), cluster, nullptr, &ink);
    boxDestroy(&cluster);
    if (!ink) continue;
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxGetGeometry(ink, &x, &y, &w, &h);
    boxDestroy(&ink);
    // Too small or too thin for a line of text: leftovers of tone and hatching. A line holds a
    // glyph at least, as large as the page's glyphs.
    if (std::max(w, h) < std::max(6, page.glyph_size) || std::min(w, h) < std::max(6, page.glyph_size / 4)) continue;
    // Letters cut by the image's edge (a crop's, a tile's) are only a sliver of a line.
    const int sliver = page.glyph_size * 2 / 3;
    const int width = pixGetWidth(copy), height = pixGetHeight(copy);
    if (((y == 0 || y + h == height) && h < sliver) || ((x == 0 || x + w == width) && w < sliver)) continue;
    const PixPtr shape(pixaGetPix(shapes, i, L_CLONE));
    if (!shape ||
        largest_mark_of(binary.get(), shape.get(), cx, cy) < std::max(kLeastSpeck, page.glyph_size / kSpeckDivisor))
      continue;
    page.regions.push_back(TextRegion{x, y, x + w, y + h});
  }
  boxaDestroy(&clusters);
  pixaDestroy(&shapes);
  return page;
}

PixPtr column_ink(Pix* copy, const TextRegion& region, const TextRegion& column, TextRegion& placed) {
  PixPtr area = clipped(copy, region);
  PixPtr binary(area ? pixThresholdToBinary(area.get(), 128) : nullptr);
  PixPtr window(binary ? pixCreateTemplate(binary.get()) : nullptr);
  PixPtr kept(binary ? pixCreateTemplate(binary.get()) : nullptr);
  if (!window || !kept) return nullptr;
  Box* inside = boxCreate(column.left - region.left, column.top - region.top, column.width(), column.height());
  pixSetInRect(window.get(), inside);
  boxDestroy(&inside);
  const TextRegion within{column.left - region.left, column.top - region.top, column.right - region.left,
                          column.bottom - region.top};
  TextRegion bounds = within;
  bool cuts_marks = false;
  for (const Mark& mark : marks_of(binary.get())) {
    const double share = share_on(mark, window.get());
    if (share > 0 && share < 1) cuts_marks = true;
    if (2 * share < 1) continue;
    pixRasterop(kept.get(), mark.x, mark.y, mark.w, mark.h, PIX_PAINT, mark.part.get(), 0, 0);
    bounds = {std::min(bounds.left, mark.x), std::min(bounds.top, mark.y), std::max(bounds.right, mark.x + mark.w),
              std::max(bounds.bottom, mark.y + mark.h)};
  }
  placed = column;
  if (!cuts_marks) return clipped(area.get(), within);
  PixPtr rim(pixDilateBrick(nullptr, kept.get(), 2 * kColumnRim + 1, 2 * kColumnRim + 1));
  PixPtr white(pixCreateTemplate(area.get()));
  if (!rim || !white) return nullptr;
  pixSetAll(white.get());
  pixCombineMasked(white.get(), area.get(), rim.get());
  placed = {region.left + bounds.left, region.top + bounds.top, region.left + bounds.right, region.top + bounds.bottom};
  return clipped(white.get(), bounds);
}

void clear_strokes_at_column_ends(Pix* crop) {
  PixPtr binary(pixThresholdToBinary(crop, 128));
  if (!binary) return;
  const int width = pixGetWidth(crop), height = pixGetHeight(crop);
  const std::vector<Mark> marks = marks_of(binary.get());
  std::vector<int> profile(std::size_t(height), 0);
  for (const Mark& m : marks) {
    for (int y = m.y; y < m.y + m.h; ++y) ++profile[std::size_t(y)];
  }
  const std::vector<Span> bands = ink_runs(profile, 1);
  if (bands.size() < 3) return;
  const int length = int(kColumnStroke * width);
  const int speck = std::max(kLeastSpeck, int(kColumnSpeck * width));
  for (const Span& band : {bands.front(), bands.back()}) {
    std::vector<const Mark*> strokes;
    const bool texture = std::ranges::all_of(marks, [&](const Mark& m) {
      if (m.y < band.begin || m.y + m.h > band.end || m.longer() <= speck) return true;
      strokes.push_back(&m);
      return density(m) <= kColumnStrokeDensity && is_dotted_stroke(m, length);
    });
    for (const Mark* m : strokes) {
      if (texture) paint_white(crop, m->part.get(), m->x, m->y, 1);
    }
  }
}

std::vector<int> ink_profile(Pix* copy, const TextRegion& region, bool per_column) {
  std::vector<int> profile(std::size_t(per_column ? region.width() : region.height()), 0);
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      l_uint32 value = 255;
      pixGetPixel(copy, x, y, &value);
      if (value < 128) ++profile[std::size_t(per_column ? x - region.left : y - region.top)];
    }
  }
  return profile;
}

PixPtr leftover_ink(Pix* copy, const std::vector<ReadLine>& lines) {
  PixPtr binary(pixThresholdToBinary(copy, 128));
  for (const ReadLine& line : lines) {
    Box* box = boxCreate(static_cast<int>(line.box.x) - 2, static_cast<int>(line.box.y) - 2,
                         static_cast<int>(line.box.w) + 4, static_cast<int>(line.box.h) + 4);
    pixClearInRect(binary.get(), box);
    boxDestroy(&box);
  }
  const int side = std::min(pixGetWidth(copy), pixGetHeight(copy));
  const int smallest = std::max(6, side / 150);
  const int largest = side / 4;
  PixPtr kept(pixCreateTemplate(binary.get()));
  int count = 0;
  for (const Mark& mark : marks_of(binary.get())) {
    const int longer = mark.longer();
    if (longer < smallest || longer > largest) continue;
    if (longer >= 3 * smallest && density(mark) < kStrokeDensity) continue;
    pixRasterop(kept.get(), mark.x, mark.y, mark.w, mark.h, PIX_PAINT, mark.part.get(), 0, 0);
    ++count;
  }
  return count > 0 ? std::move(kept) : nullptr;
}

}  // namespace pw::helpers
