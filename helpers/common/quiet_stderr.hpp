// Standard error pointed at /dev/null while an object lives: image and recognition libraries
// print to it directly (libpng's error handler, Tesseract's model loading), and a helper's
// standard error must hold only its own one-line message.
#pragma once

#include "core/unique_fd.hpp"

namespace pw::helpers {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  UniqueFd saved_;
};

}  // namespace pw::helpers
