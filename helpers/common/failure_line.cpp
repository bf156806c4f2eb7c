/*
 * Prints a failure as one line; each CR or LF becomes a space, so CRLF leaves two.
 */
#include "common/failure_line.hpp"

#include <cstdio>

namespace pw::helpers {

int report_failure(std::string message, int status) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

}  // namespace pw::helpers
