/*
 * Sends real requests over loopback to a fake server and checks both sides: the response or error
 * the client returns, and the requests the server recorded. Replies are pushed before the request
 * that takes them and are used in that order. Failures carry a stage, Send up to the arrival of
 * the headers and ReadBody after it, with a text and a chain of causes that format_http_error
 * joins. Charset decoding, Retry-After parsing and error formatting are also tested directly,
 * without a server.
 */
#include "core/http_client.hpp"

#include <gtest/gtest.h>

#include "fakes/fake_gemini_server.hpp"
#include "support/ai_config.hpp"

namespace pw {
namespace {

using fakes::FakeGeminiServer;
using fakes::GeminiReply;
using namespace std::chrono_literals;

// Sends one small POST with a client of its own; the timeout tests pass a short total to keep the
// wait brief.
std::expected<HttpResponse, HttpError> post(const std::string& url, HttpTimeouts timeouts = {}) {
  auto client = http_client(timeouts);
  EXPECT_TRUE(client.has_value());
  return client->send({.method = "POST", .url = url, .headers = {{"X-Probe", "1"}}, .body = "{\"a\":1}"});
}

TEST(HttpClient, SendsOneHttp11RequestWithTheFixedUserAgent) {
  FakeGeminiServer server;
  server.push(GeminiReply::raw(201, "done"));
  auto response = post(server.origin() + "/path?q=1");
  ASSERT_TRUE(response.has_value()) << response.error().text;
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->body, "done");
  EXPECT_EQ(response->content_type, "text/plain");
  ASSERT_EQ(server.request_count(), 1u);
  const auto request = server.requests()[0];
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.user_agent, "PanelwrightMVP/0.1 (+https://mangadex.org)");
  EXPECT_EQ(request.target, "/path?q=1");
  EXPECT_EQ(request.body, "{\"a\":1}");
}

TEST(HttpClient, PostWithoutABodyIsStillAPost) {
  FakeGeminiServer server;
  server.push(GeminiReply::raw(200, "ok"));
  auto client = http_client();
  ASSERT_TRUE(client.has_value());
  // The body is left at its default; the request must neither turn into a GET nor be refused.
  auto response = client->send({.method = "POST", .url = server.origin() + "/empty"});
  ASSERT_TRUE(response.has_value()) << response.error().text;
  EXPECT_EQ(response->status, 200);
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].method, "POST");
  EXPECT_EQ(server.requests()[0].body, "");
}

TEST(HttpClient, DoesNotFollowRedirects) {
  FakeGeminiServer server;
  GeminiReply redirect = GeminiReply::raw(302, "");
  // The target is the same server, so a redirect that was followed would show up as a second
  // request.
  redirect.headers = {{"Location", server.origin() + "/elsewhere"}};
  server.push(redirect);
  auto response = post(server.origin() + "/start");
  ASSERT_TRUE(response.has_value()) << response.error().text;
  EXPECT_EQ(response->status, 302);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(HttpClient, DecodesTheBodyByItsCharset) {
  FakeGeminiServer server;
  // The byte E9 is é in ISO-8859-1 but not valid UTF-8 on its own, so the expected text comes out
  // only if the charset is honoured. The capital letter and the quotes check that the parameter is
  // read leniently.
  server.push(GeminiReply::raw(200, "caf\xE9", "text/plain; Charset=\"ISO-8859-1\""));
  auto response = post(server.origin() + "/x");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "caf\u00e9");
}

TEST(HttpClient, CharsetParameter) {
  EXPECT_EQ(content_type_charset("application/json"), "");
  EXPECT_EQ(content_type_charset("application/json; charset=UTF-8"), "utf-8");
  // Both the parameter name and its value are matched without regard to case, and the value comes
  // back in lower case without its quotes.
  EXPECT_EQ(content_type_charset("text/html;foo=bar; CHARSET = \"Shift_JIS\""), "shift_jis");
  EXPECT_EQ(content_type_charset(""), "");
}

TEST(HttpClient, DecodingRules) {
  // Bytes that are not valid UTF-8 become U+FFFD instead of failing the read. The last case needs
  // its explicit length of 6 because it holds zero bytes: the mark FF FE, then { and } as two
  // bytes each in little-endian UTF-16.
  struct Case {
    std::string bytes, charset, text;
  } cases[] = {
      {"plain", "", "plain"},
      {"caf\xC3\xA9", "utf-8", "caf\u00e9"},
      {"bad \xFF byte", "", "bad \uFFFD byte"},
      {"caf\xE9", "windows-1252", "caf\u00e9"},
      {"\x82\xA0", "shift_jis", "\u3042"},
      {"caf\xC3\xA9", "no-such-charset", "caf\u00e9"},  // unknown labels read as UTF-8
      {"\xEF\xBB\xBF{}", "iso-8859-1", "{}"},           // a byte-order mark wins
      {std::string("\xFF\xFE{\0}\0", 6), "", "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_http_text(c.bytes, c.charset), c.text) << c.charset;
}

TEST(HttpClient, RefusedConnectionIsASendErrorWithItsCauses) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/m?key=abc";
  auto response = post(url);
  ASSERT_FALSE(response.has_value());
  const HttpError& error = response.error();
  EXPECT_EQ(error.stage, HttpError::Stage::Send);
  // The query is cut from the address, because it can carry a key; the check for "key=abc" below
  // holds the formatted message to the same rule.
  EXPECT_EQ(error.text, "error sending request for url (" + url_without_query(url) + ")");
  ASSERT_FALSE(error.causes.empty());
  // Causes run from the outermost to the innermost, so the system's own error comes last.
  EXPECT_EQ(error.causes.back(), "Connection refused (os error 111)");
  const std::string shown = format_http_error("Prefix", error);
  EXPECT_TRUE(shown.starts_with("Prefix: error sending request for url (http://127.0.0.1:")) << shown;
  EXPECT_NE(shown.find("; caused by: Couldn't connect to server; caused by: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("key=abc"), std::string::npos);
}

TEST(HttpClient, FormatsTheCauseChainInOrder) {
  const HttpError error{HttpError::Stage::ReadBody, "outer", {"middle", "inner"}};
  EXPECT_EQ(format_http_error("P", error), "P: outer; caused by: middle; caused by: inner");
  EXPECT_EQ(format_http_error("P", HttpError{HttpError::Stage::Send, "alone", {}}), "P: alone");
}

TEST(HttpClient, TimeoutBeforeTheHeadersIsASendError) {
  FakeGeminiServer server;
  server.push(GeminiReply::stall_before_headers());
  // The connection is made well within its 2 seconds; it is the total of 300 ms that runs out.
  auto response = post(server.origin() + "/slow", {.connect = 2s, .total = 300ms});
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpError::Stage::Send);
  EXPECT_EQ(response.error().causes.front(), "Timeout was reached");
}

TEST(HttpClient, FailuresAfterTheHeadersAreBodyReadErrors) {
  FakeGeminiServer server;
  server.push(GeminiReply::stall_after_headers());
  server.push(GeminiReply::close_mid_body());
  auto stalled = post(server.origin() + "/stall", {.connect = 2s, .total = 300ms});
  ASSERT_FALSE(stalled.has_value());
  EXPECT_EQ(stalled.error().stage, HttpError::Stage::ReadBody);
  EXPECT_EQ(stalled.error().causes.front(), "Timeout was reached");
  // Running out of time is not a dropped connection, although both end the body early. The cut
  // reply below is the one that sets the flag.
  EXPECT_FALSE(stalled.error().connection_dropped);

  auto cut = post(server.origin() + "/cut");
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().stage, HttpError::Stage::ReadBody);
  EXPECT_TRUE(cut.error().connection_dropped);
  EXPECT_EQ(cut.error().text, "error reading response body from url (" + server.origin() + "/cut)");
}

TEST(HttpClient, RefusesHeadersThatWouldSplitTheRequest) {
  FakeGeminiServer server;
  // A line break in a header would let its value start a header of its own. The third value has an
  // explicit length of 11, 6 for "secret", 1 for the zero byte and 4 for "tail", as a plain
  // literal would end at the zero. The last case puts the break in the name.
  const HttpHeader bad_headers[] = {{"X-Key", "secret\r\nX-Injected: 1"},
                                    {"X-Key", "secret\nmore"},
                                    {"X-Key", std::string("secret\0tail", 11)},
                                    {"X-Key\r\nX-Injected", "1"}};
  for (const auto& header : bad_headers) {
    auto client = http_client();
    ASSERT_TRUE(client.has_value());
    auto response =
        client->send({.method = "POST", .url = server.origin() + "/h?q=1", .headers = {header}, .body = ""});
    ASSERT_FALSE(response.has_value()) << header.value;
    EXPECT_EQ(response.error().stage, HttpError::Stage::Send);
    EXPECT_EQ(response.error().text, "error building request for url (" + server.origin() + "/h)");
    // The refusal must not repeat the header value, which may be a secret.
    EXPECT_EQ(format_http_error("P", response.error()).find("secret"), std::string::npos);
  }
  // Refused while the request is being built, so nothing reached the server.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpClient, BodyOverTheLimitFailsTheRead) {
  FakeGeminiServer server;
  server.push(GeminiReply::raw(200, std::string(1000, 'x')));
  server.push(GeminiReply::raw(200, std::string(1000, 'x')));
  auto client = http_client();
  ASSERT_TRUE(client.has_value());
  // The limit is inclusive: a body of 1000 bytes fails at 999 and passes at 1000.
  auto over = client->send({.method = "POST", .url = server.origin() + "/big", .body = "", .max_body_bytes = 999});
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().stage, HttpError::Stage::ReadBody);
  EXPECT_EQ(over.error().causes, std::vector<std::string>{"response body larger than 999 bytes"});

  auto client_again = http_client();
  auto exact =
      client_again->send({.method = "POST", .url = server.origin() + "/big", .body = "", .max_body_bytes = 1000});
  ASSERT_TRUE(exact.has_value()) << exact.error().text;
  EXPECT_EQ(exact->body.size(), 1000u);
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
  // Nothing needs to listen on that port, as the scheme is refused first; the cause would
  // otherwise be a failed connection.
  auto response = post("ftp://127.0.0.1:1/file");
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().stage, HttpError::Stage::Send);
  EXPECT_EQ(response.error().causes.front(), "Unsupported protocol");
}

TEST(HttpClient, RetryAfterInSecondsOrAsADate) {
  // With this fixed time the date 22:13:50 is 30 seconds ahead, and 21:00:00 is past and gives 0
  // rather than a negative delay. The number too large for any integer type is capped at 86400
  // seconds, one day. A negative number, a word and an empty value give no delay at all.
  const auto now = std::chrono::system_clock::from_time_t(1'700'000'000);  // Tue, 14 Nov 2023 22:13:20 GMT
  const std::pair<const char*, std::optional<std::chrono::seconds>> cases[] = {
      {"0", 0s},
      {" 120 ", 120s},
      {"99999999999999999999999", 86400s},
      {"Tue, 14 Nov 2023 22:13:50 GMT", 30s},
      {"Tue, 14 Nov 2023 21:00:00 GMT", 0s},
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, delay] : cases) EXPECT_EQ(retry_after_delay(value, now), delay) << value;
}

TEST(HttpClient, ReportsTheRetryAfterHeader) {
  FakeGeminiServer server;
  GeminiReply busy = GeminiReply::error(503, "Busy", "UNAVAILABLE");
  busy.headers.emplace_back("Retry-After", " 7 ");
  server.push(busy);
  auto reply = post(server.base_url());
  ASSERT_TRUE(reply.has_value());
  // The client hands the value on as text with the blanks trimmed; turning it into a delay is left
  // to retry_after_delay.
  EXPECT_EQ(reply->retry_after, "7");
  // A reply without the header gives nullopt, not an empty text.
  EXPECT_EQ(post(server.base_url())->retry_after, std::nullopt);
}

}  // namespace
}  // namespace pw
