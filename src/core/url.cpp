/*
 * Parses absolute and relative http and https URLs into an HttpUrl and writes one back as text.
 * The input is first stripped and decoded to code points; then a Parser moves one cursor through
 * scheme, authority, path, query and fragment, filling the result as it goes. Each stage hands
 * over to the next by a direct call, and a bad host or port ends the parse with none. User info,
 * path, query and fragment are stored already percent-encoded and the host in its normal form, so
 * href only joins the parts.
 */
#include "core/url.hpp"

#include <arpa/inet.h>

#include <array>

#include <fmt/format.h>
#include <unicode/uidna.h>

#include "core/text.hpp"

namespace pw {
namespace {

// Lies outside the Unicode range, so no decoded character can equal it. Lookups past the end
// return it, and it then fails the digit, letter and slash tests without a separate bounds check.
constexpr char32_t kEnd = 0xFFFFFFFF;

using CodePoints = std::u32string;

// ---- percent-encoding ----

bool in_c0_control_set(char32_t c) { return c < 0x20 || c > 0x7E; }
bool in_fragment_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(char32_t c) { return in_query_set(c) || c == '\''; }
// The sets build on one another, but the backtick is encoded in paths and fragments and left as it
// is in queries. None of them holds "%", so escapes already in the input pass through and are not
// encoded twice.
bool in_path_set(char32_t c) { return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
bool in_userinfo_set(char32_t c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '^' || c == '|';
}

void append_encoded(std::string& out, char32_t c, bool (*in_set)(char32_t)) {
  if (!in_set(c)) {
    append_utf8(out, c);
    return;
  }
  // Escapes are per UTF-8 byte, not per code point: U+00E9 becomes "%C3%A9".
  std::string bytes;
  append_utf8(bytes, c);
  for (unsigned char b : bytes) out += fmt::format("%{:02X}", b);
}

std::string encoded(const CodePoints& text, std::size_t from, std::size_t to, bool (*in_set)(char32_t)) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) append_encoded(out, text[i], in_set);
  return out;
}

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// ---- hosts ----

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Takes the text between the brackets and returns the address with brackets, in normal form. piece
// is the next of the eight 16-bit slots to fill, and compress is the slot just after the "::",
// which may occur once.
std::optional<std::string> parse_ipv6(const CodePoints& in) {
  std::array<uint16_t, 8> address{};
  int piece = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : kEnd; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEnd) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && hex_value(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0 || piece > 6) return std::nullopt;
      // The digits before the dot were read as hexadecimal, so the cursor goes back and they are
      // read again as decimal. The dotted part fills two slots, which is why it may not start
      // beyond slot 6.
      p -= static_cast<std::size_t>(length);
      int numbers_seen = 0;
      while (at(p) != kEnd) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) != '.' || numbers_seen >= 4) return std::nullopt;
          ++p;
        }
        if (!is_ascii_digit(at(p))) return std::nullopt;
        while (is_ascii_digit(at(p))) {
          const unsigned number = at(p) - '0';
          if (!ipv4_piece) ipv4_piece = number;
          else if (*ipv4_piece == 0) return std::nullopt;
          else ipv4_piece = *ipv4_piece * 10 + number;
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share one slot: 192 and 168 give 192 * 256 + 168, which is c0a8.
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEnd) return std::nullopt;
    } else if (at(p) != kEnd) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces read after "::" to the end and leaves zeros in the gap. For "1::2" the 2
    // sits in slot 2 with compress 2 and piece 3, so one swap puts it into slot 7.
    int swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }

  // Serialise: lowercase hex, the first longest run of two or more zero pieces as "::".
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // A piece written earlier has already added its own colon, so one more completes the "::";
      // at the start there is none and both are needed.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    out += fmt::format("{:x}", address[i]);
    if (i != 7) out += ':';
  }
  return out + "]";
}

// A part of an IPv4 address: decimal, octal ("0" prefix) or hexadecimal ("0x" prefix).
std::optional<uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  // A lone "0" is too short for either prefix and stays decimal. "0x" with nothing after it counts
  // as 0.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_value(static_cast<unsigned char>(c));
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    // Growth stops just above 2^40, which keeps the multiplication within 64 bits and still leaves
    // the value too large for the 32-bit range checks in parse_ipv4. The remaining digits are
    // still checked.
    value = value > (uint64_t{1} << 40) ? value : value * radix + static_cast<unsigned>(digit);  // saturates
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Digits alone are enough, even if they are not a valid number: "09" is bad octal, yet it marks
  // the host as an IPv4 address, which parse_ipv4 then rejects.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return fmt::format("{}.{}.{}.{}", (ipv4 >> 24) & 255, (ipv4 >> 16) & 255, (ipv4 >> 8) & 255, ipv4 & 255);
}

// UTS #46 ToASCII as URLs use it: nontransitional, no STD3 rules, hyphens and DNS lengths
// not checked, bidi and joiner rules checked.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // Opened on first use and kept for the life of the process. If ICU cannot open it, the pointer
  // stays null and domain names are refused.
  static UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
  }();
  if (!idna) return std::nullopt;
  constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
    // ICU reports the length it needs, so the second attempt has a buffer of that size plus one
    // for the terminator.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0 || length == 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

bool is_forbidden_domain_code_point(unsigned char c) {
  static constexpr std::string_view kForbidden = " #/:<>?@[\\]^|%";
  return c <= 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string> parse_host(const CodePoints& input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Escapes are decoded before the domain mapping, so "ex%41mple.com" becomes "example.com". The
  // forbidden characters are checked afterwards, which also catches those that came from an escape
  // or from the mapping.
  const std::string domain = lossy_utf8(percent_decode(utf32_to_utf8(input)));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  for (unsigned char c : *ascii) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  // Once the last label looks like a number there is no way back to a domain name: "foo.1" fails
  // as a whole.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// ---- the parser ----

bool is_slash(char32_t c) { return c == '/' || c == '\\'; }
bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint16_t default_port(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

// Path text keeps its existing escapes, so a dot may arrive here as "%2e" and must count as a dot.
bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  if (s.size() < 2 || s.size() > 6) return false;
  std::string lowered(s);
  for (char& c : lowered) c = static_cast<char>(c == 'E' ? 'e' : c);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Serves one parse, since the cursor p_ and the result url_ are not reset. The cursor stands on
// the next unread code point.
class Parser {
 public:
  explicit Parser(CodePoints input) : in_(std::move(input)) {}

  std::optional<HttpUrl> parse(const HttpUrl* base) {
    if (auto scheme = scan_scheme()) {
      // Whatever comes before the first colon counts as the scheme if its characters allow it, so
      // "localhost:8080" is refused here and not read as a host and port.
      if (*scheme != "http" && *scheme != "https") return std::nullopt;
      url_.scheme = *scheme;
      // "https:page" against an https base is a relative reference, while against an http base
      // "page" becomes the host.
      if (base && base->scheme == *scheme && !(at(p_) == '/' && at(p_ + 1) == '/')) return relative(*base);
      return authority_after_slashes();
    }
    if (!base) return std::nullopt;
    url_.scheme = base->scheme;
    return relative(*base);
  }

 private:
  char32_t at(std::size_t i) const { return i < in_.size() ? in_[i] : kEnd; }

  // "scheme:" at the start: letters, then letters, digits, "+", "-", "."; lowercased.
  std::optional<std::string> scan_scheme() {
    if (!is_ascii_alpha(at(0))) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < in_.size(); ++i) {
      const char32_t c = in_[i];
      if (c == ':') {
        // The cursor moves only when a scheme is found; otherwise it stays at 0 and the whole
        // input is read as a relative reference.
        p_ = i + 1;
        return scheme;
      }
      if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
      scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return std::nullopt;
  }

  std::optional<HttpUrl> relative(const HttpUrl& base) {
    const char32_t c = at(p_);
    if (is_slash(c)) {
      if (is_slash(at(p_ + 1))) return authority_after_slashes();
      take_authority(base);
      ++p_;
      return path();
    }
    // Starts from the base and replaces what the reference gives. With base path "/a/b" and query
    // "x", "#f" keeps both, "?y" replaces the query, and "c" drops the query and the last segment
    // to give "/a/c". The base's fragment is not taken over.
    take_authority(base);
    url_.path = base.path;
    url_.query = base.query;
    if (c == kEnd) return url_;
    ++p_;
    if (c == '?') return query();
    if (c == '#') return fragment();
    // path() must see this character again, as it is the first of the new segment.
    --p_;
    url_.query.reset();
    if (!url_.path.empty()) url_.path.pop_back();
    return path();
  }

  void take_authority(const HttpUrl& base) {
    url_.username = base.username;
    url_.password = base.password;
    url_.host = base.host;
    url_.port = base.port;
  }

  std::optional<HttpUrl> authority_after_slashes() {
    while (is_slash(at(p_))) ++p_;
    std::size_t end = p_;
    while (end < in_.size() && !is_slash(in_[end]) && in_[end] != '?' && in_[end] != '#') ++end;
    std::size_t host_start = p_;
    // The last "@" ends the user info, so in "a@b@host" the host is "host" and the earlier sign is
    // stored as "a%40b".
    for (std::size_t i = end; i > p_; --i) {
      if (in_[i - 1] == '@') {
        host_start = i;
        break;
      }
    }
    if (host_start != p_) set_userinfo(p_, host_start - 1);
    if (!set_host_and_port(host_start, end)) return std::nullopt;
    p_ = end;
    if (is_slash(at(p_))) ++p_;
    return path();
  }

  void set_userinfo(std::size_t from, std::size_t to) {
    std::size_t colon = from;
    while (colon < to && in_[colon] != ':') ++colon;
    url_.username = encoded(in_, from, colon, in_userinfo_set);
    if (colon < to) url_.password = encoded(in_, colon + 1, to, in_userinfo_set);
  }

  bool set_host_and_port(std::size_t from, std::size_t to) {
    std::size_t colon = to;
    bool in_brackets = false;
    // Colons inside brackets belong to an IPv6 address, so in "[::1]:81" the port starts after the
    // closing bracket.
    for (std::size_t i = from; i < to; ++i) {
      if (in_[i] == '[') in_brackets = true;
      if (in_[i] == ']') in_brackets = false;
      if (in_[i] == ':' && !in_brackets) {
        colon = i;
        break;
      }
    }
    if (colon == from) return false;
    auto host = parse_host(in_.substr(from, colon - from));
    if (!host) return false;
    url_.host = std::move(*host);
    if (colon == to) return true;
    uint32_t port = 0;
    for (std::size_t i = colon + 1; i < to; ++i) {
      if (!is_ascii_digit(in_[i])) return false;
      port = port * 10 + (in_[i] - '0');
      // Checked after each digit, so a long run of digits cannot overflow the 32-bit value.
      if (port > 65535) return false;
    }
    if (colon + 1 < to && port != default_port(url_.scheme)) url_.port = static_cast<uint16_t>(port);
    return true;
  }

  std::optional<HttpUrl> path() {
    std::string segment;
    for (;; ++p_) {
      const char32_t c = at(p_);
      if (c != kEnd && !is_slash(c) && c != '?' && c != '#') {
        append_encoded(segment, c, in_path_set);
        continue;
      }
      if (is_double_dot(segment)) {
        if (!url_.path.empty()) url_.path.pop_back();
        if (!is_slash(c)) url_.path.emplace_back();
      } else if (!is_single_dot(segment)) {
        url_.path.push_back(segment);
      } else if (!is_slash(c)) {
        url_.path.emplace_back();
      }
      segment.clear();
      if (c == kEnd) return url_;
      if (c == '?' || c == '#') {
        ++p_;
        return c == '?' ? query() : fragment();
      }
    }
  }

  std::optional<HttpUrl> query() {
    std::size_t end = p_;
    while (end < in_.size() && in_[end] != '#') ++end;
    url_.query = encoded(in_, p_, end, in_special_query_set);
    p_ = end;
    if (at(p_) == '#') {
      ++p_;
      return fragment();
    }
    return url_;
  }

  std::optional<HttpUrl> fragment() {
    url_.fragment = encoded(in_, p_, in_.size(), in_fragment_set);
    return url_;
  }

  CodePoints in_;
  std::size_t p_ = 0;
  HttpUrl url_;
};

// Leading and trailing C0 controls and spaces go, and every tab and newline.
CodePoints prepare_input(std::string_view text) {
  CodePoints raw = utf8_to_utf32(text);
  std::size_t begin = 0, end = raw.size();
  while (begin < end && raw[begin] <= 0x20) ++begin;
  while (end > begin && raw[end - 1] <= 0x20) --end;
  CodePoints out;
  for (std::size_t i = begin; i < end; ++i) {
    // Line breaks and tabs are dropped inside the text too, so a URL wrapped over two lines is
    // joined before the scheme is read.
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') out += raw[i];
  }
  return out;
}

}  // namespace

std::string HttpUrl::href() const {
  std::string out = scheme + "://";
  // A password without a user name still needs the colon and the "@", as in ":pw@".
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  for (const auto& segment : path) out += "/" + segment;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<HttpUrl> parse_http_url(std::string_view input) { return Parser(prepare_input(input)).parse(nullptr); }

std::optional<HttpUrl> resolve_http_url(std::string_view reference, const HttpUrl& base) {
  return Parser(prepare_input(reference)).parse(&base);
}

bool is_loopback_host(std::string_view host_text) {
  std::string host(host_text);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (to_lower(host) == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string percent_decode(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A "%" without two hexadecimal digits after it is copied as it stands. The decoded bytes need
    // not be valid UTF-8, which is why parse_host repairs them.
    if (bytes[i] == '%' && i + 2 < bytes.size() && hex_value(bytes[i + 1]) >= 0 && hex_value(bytes[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2]));
      i += 2;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace pw
