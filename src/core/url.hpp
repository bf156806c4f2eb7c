// WHATWG URL parsing for http and https: absolute URLs, and references resolved against an
// http(s) base, serialised as a browser's `URL.href`. URLs of any other scheme are not
// represented: parsing or resolving to one gives none.
//
//   auto page = parse_http_url("https://site.test/read/ch1");
//   auto image = resolve_http_url("img/2.png", *page);   // https://site.test/read/img/2.png
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

struct HttpUrl {
  std::string scheme;  // "http" or "https"
  std::string username, password;
  std::string host;               // serialised: domain, dotted IPv4 or bracketed IPv6
  std::optional<uint16_t> port;   // none for the scheme's default
  std::vector<std::string> path;  // segments, already percent-encoded
  std::optional<std::string> query, fragment;

  std::string href() const;
};

std::optional<HttpUrl> parse_http_url(std::string_view input);
std::optional<HttpUrl> resolve_http_url(std::string_view reference, const HttpUrl& base);

// "localhost", an IPv4 address in 127.0.0.0/8 or ::1; brackets around an IPv6 host allowed.
bool is_loopback_host(std::string_view host);

// "%XX" (two hex digits) becomes that byte; anything else, malformed escapes included, stays.
std::string percent_decode(std::string_view bytes);

}  // namespace pw
