/*
 * Compares URL resolution with a JSON table of recorded results, then checks directly what
 * parse_http_url accepts. Each table entry gives a base, an input and the expected href; the base
 * is parsed first and the input resolved against it.
 */
#include "core/url.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pw {
namespace {

// Expected values come from Node's `new URL(input, base).href` (tests/fixtures/make_url_cases.mjs).
// A result of another scheme, or a failure, is none here.
TEST(UrlResolution, MatchesNodeOnEveryCase) {
  std::ifstream file(PANELWRIGHT_SOURCE_DIR "/tests/fixtures/url_resolution_cases.json");
  ASSERT_TRUE(file) << "missing fixture";
  std::stringstream text;
  text << file.rdbuf();
  const auto cases = nlohmann::json::parse(text.str());
  // Keeps a cut-down or empty table from passing unnoticed, since the loop would then check little
  // or nothing.
  ASSERT_GT(cases.size(), 300u);
  for (const auto& c : cases) {
    const std::string base_text = c["base"], input = c["input"];
    const auto base = parse_http_url(base_text);
    ASSERT_TRUE(base) << base_text;
    std::optional<std::string> expected;
    if (c["href"].is_string()) {
      const std::string href = c["href"];
      if (href.starts_with("http://") || href.starts_with("https://")) expected = href;
    }
    const auto resolved = resolve_http_url(input, *base);
    // Failure becomes nullopt on both sides, so one comparison covers refusals and results.
    const std::optional<std::string> actual = resolved ? std::optional(resolved->href()) : std::nullopt;
    EXPECT_EQ(actual, expected) << "base " << base_text << " input \"" << input << "\"";
  }
}

TEST(UrlResolution, ParsesOnlyAbsoluteHttpUrls) {
  // Scheme and host become lowercase, port 80 is dropped as the http default, and "/a/../b"
  // collapses to "/b".
  EXPECT_EQ(parse_http_url("HTTP://Example.test:80/a/../b?q#f")->href(), "http://example.test/b?q#f");
  EXPECT_FALSE(parse_http_url("img/1.png"));
  EXPECT_FALSE(parse_http_url("ftp://example.test/"));
  EXPECT_FALSE(parse_http_url("http://"));
}

}  // namespace
}  // namespace pw
