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

class TesseractReader {
 public:
  // Fails with one line naming the missing package when a model is not installed.
  static Result<std::unique_ptr<TesseractReader>> open(const std::vector<std::string>& locale_codes);
  ~TesseractReader();

  // The text lines of the image in reading order, each with its box as fractions of the image.
  // A page turned by a little (see page_turn.hpp) is read straightened once its texture is
  // painted out: turning the page itself would blur the texture that the cleaning must find.
  Result<std::vector<Observation>> read(Pix* image, double straightening_degrees = 0);

 private:
  struct Engine;
  explicit TesseractReader(std::unique_ptr<Engine> engine);
  std::unique_ptr<Engine> engine_;
};

}  // namespace pw::helpers
