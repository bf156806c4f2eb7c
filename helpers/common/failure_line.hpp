// How a helper reports failure: exactly one line on standard error, which its caller keeps as
// the page's error text.
#pragma once

#include <string>

namespace pw::helpers {

// Prints the message with its line breaks (a path may hold them) turned into spaces, and
// gives back `status` for main to return.
int report_failure(std::string message, int status);

}  // namespace pw::helpers
