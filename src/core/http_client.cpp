/*
 * Sends an HTTP request through a libcurl easy handle and turns the outcome into either a decoded
 * response or an error with its causes. http_client sets libcurl up and hands the handle to an
 * HttpClient; send then configures it afresh, and during the transfer libcurl feeds the reply to
 * on_header and on_body, which fill two locals of send. What they gathered decides whether a
 * failure counts as sending or as reading the body. The free functions at the end work on header
 * values, body bytes and URLs without touching a client.
 */
#include "core/http_client.hpp"

#include <algorithm>
#include <charconv>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>
#include <unicode/unistr.h>

#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {
namespace {

// Changes A to Z only, whatever the locale; bytes above 127 pass through as they are.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

// The result is a view into `text`, so it must not outlive it; text of nothing but blanks gives an
// empty view.
std::string_view trim_ascii(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Runs libcurl's global set-up once even when several threads make their first client together.
// The code is kept, so after a failure each later call fails with the same text.
Status global_init() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return fail(curl_easy_strerror(code));
  return ok();
}

// What the header callback learns of the reply.
struct ReplyHead {
  uint16_t status = 0;
  std::string content_type;
  std::optional<std::string> retry_after;
  bool complete = false;  // the headers of a final (non-1xx) reply have all arrived
};

// libcurl hands over one header line per call, the status line and the closing blank line
// included, without a terminating NUL. Returning anything but the full length would abort the
// transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& head = *static_cast<ReplyHead*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // An interim reply comes before the final one in the same transfer. For "100 Continue" and
    // then "200 OK", the blank line after the first leaves `complete` false (100 < 200), and the
    // second status line starts from a clean head, so no interim header is left in the final
    // reply.
    head = ReplyHead{};
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      unsigned code = 0;
      for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        code = code * 10 + static_cast<unsigned>(line[i] - '0');
      }
      // The cap makes the number fit 16 bits whatever digits the server sent.
      head.status = static_cast<uint16_t>(std::min(code, 999u));
    }
  } else if (trim_ascii(line).empty()) {
    head.complete = head.status >= 200;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    const std::string name = ascii_lower(line.substr(0, colon));
    const std::string value(trim_ascii(line.substr(colon + 1)));
    // When a header is repeated, the last one wins.
    if (name == "content-type") head.content_type = value;
    else if (name == "retry-after") head.retry_after = value;
  }
  return size * count;
}

struct ReplyBody {
  std::string bytes;
  std::size_t limit = 0;
  bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& body = *static_cast<ReplyBody*>(user);
  // `bytes` never grows past `limit`, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes held there is room for 2: a piece of 2 is taken, a piece of 3 is refused whole.
  if (size * count > body.limit - body.bytes.size()) {
    body.too_large = true;
    return 0;  // stops the transfer
  }
  body.bytes.append(data, size * count);
  return size * count;
}

// A line break would end the header early and let its value write further headers.
bool is_unsafe_header_text(std::string_view text) {
  // The length is given because a view made from the literal alone would end before its NUL.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The server went away in the middle of the exchange, rather than being unreachable or slow.
bool is_dropped_connection(CURLcode code) {
  return code == CURLE_GOT_NOTHING || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR ||
         code == CURLE_PARTIAL_FILE;
}

// The client library's text, its detail line and the operating-system error, where they add something.
std::vector<std::string> curl_causes(CURLcode code, const char* detail, long os_errno) {
  std::vector<std::string> causes{curl_easy_strerror(code)};
  // libcurl's detail line may be empty or just repeat the general text; then it is left out.
  if (detail[0] != '\0' && causes.front() != detail) causes.emplace_back(detail);
  if (os_errno != 0) causes.push_back(os_error_text(static_cast<int>(os_errno)));
  return causes;
}

}  // namespace

struct HttpClient::Handle {
  CURL* curl = nullptr;
  HttpTimeouts timeouts;
  // libcurl may write into the error buffer until the handle is cleaned up, so it lives here.
  char error_detail[CURL_ERROR_SIZE] = {};
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// The constructor, moves and destructor are defined here because unique_ptr can delete a Handle
// only where its type is complete. A moved-from client holds no handle and must not send.
HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> http_client(HttpTimeouts timeouts) {
  TRY(global_init());
  auto handle = std::make_unique<HttpClient::Handle>();
  handle->curl = curl_easy_init();
  if (!handle->curl) return fail("failed to create an HTTP client (libcurl could not allocate a handle)");
  handle->timeouts = timeouts;
  return HttpClient(std::move(handle));
}

void HttpClient::set_total_timeout(std::chrono::milliseconds total) {
  // Zero would mean "no limit" to libcurl, so a budget already used up becomes 1 ms and the
  // request times out at once.
  handle_->timeouts.total = std::max(total, std::chrono::milliseconds(1));
}

std::expected<HttpResponse, HttpError> HttpClient::send(const HttpRequest& request) {
  CURL* curl = handle_->curl;
  // Clears the options of the previous request, such as its method, its body and the pointers to
  // its locals, while libcurl keeps open connections for reuse.
  curl_easy_reset(curl);
  const std::string shown_url = url_without_query(request.url);

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& header : request.headers) {
    if (is_unsafe_header_text(header.name) || is_unsafe_header_text(header.value)) {
      return std::unexpected(
          HttpError{HttpError::Stage::Send,
                    fmt::format("error building request for url ({})", shown_url),
                    {fmt::format("header `{}` holds a line break or NUL character", lossy_utf8(header.name))}});
    }
    const std::string line = header.name + ": " + header.value;
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return std::unexpected(HttpError{HttpError::Stage::Send, "error building request", {"out of memory"}});
    // Appending to a non-empty list returns the same head, so resetting without releasing first
    // would free the list just grown. When appending fails, the old list is still owned and is
    // freed on return.
    headers.release();
    headers.reset(grown);
  }

  ReplyHead head;
  ReplyBody raw_body{.limit = request.max_body_bytes};
  char* detail = handle_->error_detail;
  // libcurl writes here only when it has something to say, so an earlier request's text would
  // otherwise show up in this one's error.
  detail[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "https");  // a URL without a scheme is never sent in the clear
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kHttpUserAgent.data());  // a literal: NUL-terminated
  // Never follow a redirect: headers such as the API key's would travel along to whatever
  // host the redirect names.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(handle_->timeouts.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(handle_->timeouts.total.count()));
  // libcurl keeps the pointer without copying the list, so `headers` has to live until the
  // transfer ends.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &raw_body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  // A POST without a body still posts (an empty one); any other method with a body is named.
  if (request.body || request.method == "POST") {
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view("");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  }
  // Setting the post fields turns the request into a POST, so a GET with a body must be named
  // again, as must PUT or DELETE; a plain GET and a POST already have the right method.
  if (request.method != "POST" && (request.method != "GET" || request.body)) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    long os_errno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
    // Complete headers mean the server had answered, so the failure belongs to the body.
    if (head.complete) {
      // For a body over the limit libcurl would only report a failed write, so the limit is named
      // instead. It is not marked as a dropped connection, since a retry would meet the same
      // limit.
      auto causes = raw_body.too_large
                        ? std::vector<std::string>{fmt::format("response body larger than {} bytes", raw_body.limit)}
                        : curl_causes(code, detail, os_errno);
      return std::unexpected(HttpError{HttpError::Stage::ReadBody,
                                       fmt::format("error reading response body from url ({})", shown_url),
                                       std::move(causes), !raw_body.too_large && is_dropped_connection(code)});
    }
    return std::unexpected(HttpError{HttpError::Stage::Send,
                                     fmt::format("error sending request for url ({})", shown_url),
                                     curl_causes(code, detail, os_errno), is_dropped_connection(code)});
  }
  // Any status ends up here, 404 and 500 included: an HttpError means that the exchange itself
  // failed, so callers must check `status`.
  return HttpResponse{head.status, head.content_type,
                      decode_http_text(raw_body.bytes, content_type_charset(head.content_type)),
                      std::move(head.retry_after)};
}

std::string format_http_error(std::string_view prefix, const HttpError& error) {
  std::string out = fmt::format("{}: {}", prefix, error.text);
  for (const auto& cause : error.causes) out += fmt::format("; caused by: {}", cause);
  return out;
}

// Walks the parameters after the first semicolon and takes the first named charset: `text/html;
// Charset="UTF-8"` gives `utf-8`. Parameters without an equals sign are passed over.
std::string content_type_charset(std::string_view content_type) {
  std::size_t start = content_type.find(';');
  while (start != std::string_view::npos) {
    const std::size_t next = content_type.find(';', start + 1);
    const std::string_view param =
        content_type.substr(start + 1, next == std::string_view::npos ? next : next - start - 1);
    const auto equals = param.find('=');
    if (equals != std::string_view::npos && ascii_lower(trim_ascii(param.substr(0, equals))) == "charset") {
      std::string_view value = trim_ascii(param.substr(equals + 1));
      // The size check keeps a lone quote, which is both front and back, from being cut as a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return ascii_lower(value);
    }
    start = next;
  }
  return {};
}

std::string decode_http_text(std::string_view bytes, std::string_view charset) {
  std::string label(charset);
  if (bytes.starts_with("\xEF\xBB\xBF")) return lossy_utf8(bytes.substr(3));
  // The mark is removed so that it does not become a character of the text, and it replaces the
  // label the server gave.
  if (bytes.starts_with("\xFF\xFE")) bytes.remove_prefix(2), label = "utf-16le";
  else if (bytes.starts_with("\xFE\xFF")) bytes.remove_prefix(2), label = "utf-16be";
  if (label.empty() || label == "utf-8" || label == "utf8") return lossy_utf8(bytes);

  const icu::UnicodeString decoded(bytes.data(), static_cast<int32_t>(bytes.size()), label.c_str());
  // ICU yields a bogus string when it has no converter for the label; the bytes are then read as
  // UTF-8.
  if (decoded.isBogus()) return lossy_utf8(bytes);
  std::string out;
  decoded.toUTF8String(out);
  return out;
}

std::optional<std::chrono::seconds> retry_after_delay(std::string_view value,
                                                      std::chrono::system_clock::time_point now) {
  value = trim_ascii(value);
  if (value.empty()) return std::nullopt;
  uint64_t seconds = 0;
  // The value is a number of seconds only if the digits reach its end; a date stops the parse
  // early and goes on to the date parser below. "120" gives 120 s and "90000" is cut to 86400.
  // Digits too many for 64 bits are still consumed to the end, with an error set, and count as a
  // day.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (end == value.data() + value.size()) {
    // Anything beyond a day is as good as "not now"; the cap keeps the number in range.
    constexpr uint64_t kDay = 24 * 60 * 60;
    return std::chrono::seconds(error == std::errc{} ? std::min(seconds, kDay) : kDay);
  }
  // curl_getdate needs a NUL-terminated string, which a view does not promise, and returns -1 for
  // what it cannot read.
  const time_t date = curl_getdate(std::string(value).c_str(), nullptr);
  if (date < 0) return std::nullopt;
  const auto delay = std::chrono::system_clock::from_time_t(date) - now;
  // Fractions of a second are dropped, so 2.9 s becomes 2 s. Unlike the seconds form, a date is
  // not capped at a day.
  return std::max(std::chrono::duration_cast<std::chrono::seconds>(delay), std::chrono::seconds(0));
}

std::string url_without_query(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

}  // namespace pw
