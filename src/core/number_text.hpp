// Numbers as command-line text: the plain form the main program writes for its helpers and
// the strict reading the helpers apply to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pw {

// The shortest decimal that reads back as the same double, in positional notation, never
// with an exponent: 14 gives "14", 0.86 "0.86", -2.5 "-2.5".
std::string plain_number_text(double value);

// The whole text as one number in strtod's syntax of the POSIX locale (hexadecimal, infinity
// and NaN forms included); leading white space, trailing characters or an empty text: nothing.
std::optional<double> parse_number(std::string_view text);

}  // namespace pw
