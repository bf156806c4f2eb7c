// Text recognition with Tesseract: the recognizers of a run (rows, columns, Latin rows) loaded
// once with the models the languages need, reused for every image (tile) of the run. The page's
// text regions are found on a cleaned copy and each is read on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "lexiscan/observations.hpp"

struct Pix;

namespace pw::helpers {

// How an image is read. A page turned by a little (see page_turn.hpp) is read straightened
// once its texture is painted out: turning the page itself would blur the texture that the
// cleaning must find. A crop of one bubble is read as one block: the strokes of hand-lettered
// glyphs, and a flat glyph such as "一" in a column, lie further apart than the marks of one
// block on a page; and it is known to hold text, so its lines are kept however unsure. A web
// copy read enlarged is soft, and cleaned as such (see recognition_copy).
struct ReadSettings {
  double straightening_degrees = 0;
  bool one_block = false;
  bool soft = false;
};

class TesseractReader {
 public:
  // Fails with one line naming the missing package when a model is not installed.
  static Result<std::unique_ptr<TesseractReader>> open(const std::vector<std::string>& locale_codes);
  ~TesseractReader();

  // The text lines of the image in reading order, each with its box as fractions of the image.
  Result<std::vector<Observation>> read(Pix* image, const ReadSettings& settings = {});

 private:
  struct Engine;
  explicit TesseractReader(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

}  // namespace pw::helpers
