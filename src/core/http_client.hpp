// The HTTP client of the AI requests, on libcurl. A client serves one request: HTTP/1.1 only,
// a fixed User-Agent, no redirects followed, TLS verification on, only http and https, a
// connect limit and a total limit that covers reading the body. The body comes back as
// UTF-8 text decoded by the charset of its Content-Type.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw {

inline constexpr std::string_view kHttpUserAgent = "PanelwrightMVP/0.1 (+https://mangadex.org)";

struct HttpTimeouts {
  std::chrono::milliseconds connect = std::chrono::seconds(20);
  // From sending until the whole body has been read.
  std::chrono::milliseconds total = std::chrono::seconds(180);
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// A reply body larger than this fails the read instead of filling memory.
inline constexpr std::size_t kMaxHttpBodyBytes = 64 * 1024 * 1024;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // a name or value with CR, LF or NUL is refused, never sent
  std::optional<std::string> body;
  std::size_t max_body_bytes = kMaxHttpBodyBytes;
};

struct HttpResponse {
  uint16_t status = 0;
  std::string content_type;                // empty when the reply named none
  std::string body;                        // decoded text
  std::optional<std::string> retry_after;  // the Retry-After header, trimmed
};

// A failed exchange: its own display text and its underlying causes, nearest first. The URL
// in the text never carries a query string.
struct HttpError {
  enum class Stage { Send, ReadBody };  // before, or after, the status and headers arrived
  Stage stage = Stage::Send;
  std::string text;
  std::vector<std::string> causes;
  bool connection_dropped = false;  // the server closed or reset the connection: worth a retry
};

// "{prefix}: {text}" followed by "; caused by: {cause}" for each cause in turn.
std::string format_http_error(std::string_view prefix, const HttpError& error);

class HttpClient {
 public:
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  std::expected<HttpResponse, HttpError> send(const HttpRequest& request);
  // The total limit of the next requests (what is left of a budget shared by several).
  void set_total_timeout(std::chrono::milliseconds total);

 private:
  struct Handle;
  explicit HttpClient(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
  friend Result<HttpClient> http_client(HttpTimeouts timeouts);
};

// A new client; fails with libcurl's own text when it cannot be set up.
Result<HttpClient> http_client(HttpTimeouts timeouts = {});

// The charset parameter of a Content-Type value, lowercased; empty when there is none.
std::string content_type_charset(std::string_view content_type);

// Bytes decoded to UTF-8 by a charset label: a byte-order mark wins, an empty or unknown label
// means UTF-8, and undecodable bytes become U+FFFD.
std::string decode_http_text(std::string_view bytes, std::string_view charset);

// How long a Retry-After value (delay seconds or an HTTP date) asks to wait from `now`; none
// when it is neither, zero for a date already past.
std::optional<std::chrono::seconds> retry_after_delay(std::string_view value,
                                                      std::chrono::system_clock::time_point now);

// The URL without its query string and fragment.
std::string url_without_query(std::string_view url);

}  // namespace pw
