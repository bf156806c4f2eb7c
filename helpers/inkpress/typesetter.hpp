// Fitting a translation into its box and drawing it, with Pango (HarfBuzz shaping, word breaks
// for every script) on Cairo. The text is always plain text, never markup.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inkpress/page_rect.hpp"
#include "records/inkpress_command_line.hpp"

namespace pw::inkpress {

struct TextStyle {
  TextWeight weight = TextWeight::Bold;
  double line_spacing = 0.92;  // baseline distance over the font's line height
  double outline_width = 20;   // hundredths of the font size; 0: none
  Rgb outline{255, 255, 255};
  Rgb ink{0, 0, 0};
  // A rounded plate of the outline's colour under the whole text, framed in the ink's colour
  // like a caption box: the texture around stays clear of the letters, and a reader sees
  // where the text ends (used on busy ground).
  bool plate = false;
};

// Font sizes in pixels that the fit may choose from.
struct SizeRange {
  double smallest = 14;  // tried first when even the preferred least does not fit
  double least = 14;     // the preferred least size
  double most = 34;
};

struct FittedText {
  std::string text;
  PixelRect area;            // where it was to fit
  double size = 0;           // font size in pixels
  int wrap_width = 0;        // line width in pixels
  bool break_words = false;  // lines may break inside words (a word was wider than the area)
  bool overflow = false;     // larger than the area even at the smallest size
  bool clip = false;         // drawn only inside the area
  bool vertical = false;     // in columns read right to left (Japanese and Chinese in a tall area)
  double x = 0, y = 0;       // where the layout's origin goes (its top left, or top right in columns)
  PixelRect drawn;           // every pixel the text and its outline may touch
  int unknown_glyphs = 0;    // characters no installed font has
};

class Typesetter {
 public:
  Typesetter();
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // The largest size in the range at which the text, wrapped at word boundaries, fits the area;
  // below `least` only when `clip` asks to stay inside. Lines are then balanced: the narrowest
  // width that keeps the number of lines.
  FittedText fit(std::string_view text, const PixelRect& area, const SizeRange& sizes, const TextStyle& style,
                 bool clip) const;

  // The text of each line as the fitted text is set.
  std::vector<std::string> lines(const FittedText& text, const TextStyle& style) const;

  struct Impl;  // the Pango contexts and the layouts made in them

  // Draws fitted text centred in its area: the outline stroke first, the letters over it.
  void draw(cairo_t* cr, const FittedText& text, const TextStyle& style) const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pw::inkpress
