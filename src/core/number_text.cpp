#include "core/number_text.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cctype>
#include <charconv>

namespace pw {

std::string plain_number_text(double value) {
  // Fixed notation of the smallest subnormal needs 326 characters.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc{}) return "0";
  return std::string(buffer, end);
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string terminated(text);  // strtod needs the final NUL; an inner NUL ends the number early
  char* end = nullptr;
  const double value = strtod_l(terminated.c_str(), &end, posix);
  if (end != terminated.c_str() + terminated.size()) return std::nullopt;
  return value;
}

}  // namespace pw
