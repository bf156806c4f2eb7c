/*
 * Checks how image addresses are taken from raw page HTML: attribute values are matched, character
 * references decoded, the result resolved against the page address, and unwanted types, blocked
 * words and duplicates dropped before ordering by page number. Most tests call extract(), which
 * fixes the page address, and compare the whole list, so both selection and order are covered. The
 * functions for extensions, page numbers, blocked words and character references are also called
 * directly for edge cases.
 */
#include "library/web_image_urls.hpp"

#include <gtest/gtest.h>

#include "library/html_char_refs.hpp"

namespace pw {
namespace {

using Urls = std::vector<std::string>;
// The last segment has no trailing slash, so a relative "a.jpg" replaces it and gives /read/a.jpg,
// while "/p/1.jpg" starts from the host's root.
constexpr const char* kPage = "https://site.example.test/read/ch1";

Urls extract(const std::string& html) { return extract_web_image_urls(kPage, html); }

TEST(WebImageUrls, AttributeForms) {
  // Attribute names match in any case and on any tag. Images 7, 8 and 9 are left out: spaces
  // around "=", a missing quote, and a letter before "src" each prevent a match. Image 10 shows
  // that the closing quote need not be the same kind as the opening one.
  EXPECT_EQ(extract(R"(<img src="/p/1.jpg"><img data-src='/p/2.jpg'><img DATA-LAZY-SRC="/p/3.jpg">)"
                    R"(<img data-original="/p/4.jpg"><img data-srcset="/p/5.jpg"><x lazy-src="/p/6.jpg">)"
                    R"(<img src = "/p/7.jpg"><img src=/p/8.jpg><img xsrc="/p/9.jpg"><img src="/p/10.jpg'>)"),
            (Urls{"https://site.example.test/p/1.jpg", "https://site.example.test/p/2.jpg",
                  "https://site.example.test/p/3.jpg", "https://site.example.test/p/4.jpg",
                  "https://site.example.test/p/5.jpg", "https://site.example.test/p/6.jpg",
                  "https://site.example.test/p/10.jpg"}));
  // Matches inside scripts too, and values that span lines.
  EXPECT_EQ(extract("<script>var a = 'x'; s.src=\"img/\n2.png\";</script>"),
            (Urls{"https://site.example.test/read/img/2.png"}));
}

TEST(WebImageUrls, CandidateSelectionAndResolution) {
  // In srcset the first non-empty candidate is taken, and if it is a data: address there is no
  // fall back to the next one. In src the value is a single address, so its comma stays and its
  // space becomes %20. Port 99999 is above 65535 and "[::1" is never closed, so neither parses.
  // The ".jpg" in show.php's query does not count as an extension.
  const std::pair<const char*, Urls> cases[] = {
      {R"(<img srcset="a.jpg 1x, b.jpg 2x">)", {"https://site.example.test/read/a.jpg"}},
      {R"(<img srcset=" , b.jpg 2x">)", {"https://site.example.test/read/b.jpg"}},
      {R"(<img src="a.jpg,b.jpg">)", {"https://site.example.test/read/a.jpg,b.jpg"}},
      {R"(<img src="//cdn.example.test/p/1.png">)", {"https://cdn.example.test/p/1.png"}},
      {R"(<img src="img/2.png">)", {"https://site.example.test/read/img/2.png"}},
      {R"(<img src="http://Other.test/a b.png">)", {"http://other.test/a%20b.png"}},
      {R"(<img src="HTTPS://Other.test/a.png">)", {"https://other.test/a.png"}},
      {R"(<img src="file:///tmp/a.png"><img src="data:image/png;base64,AAAA"><img src="javascript:x.png">)", {}},
      {R"(<img srcset="data:image/png;base64,AAA 1x, b.png 2x"><img src="ftp://x.test/a.png">)", {}},
      {R"(<img src="  "><img src="https://[::1/a.png"><img src="https://a.test:99999/1.png">)", {}},
      {R"(<img src="show.php?f=1.jpg"><img src="a/1.png/"><img src="page.gif">)",
       {"https://site.example.test/read/a/1.png/"}},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(extract(html), expected) << html;
  // Without a usable page address "a.png" has nothing to resolve against and is dropped, while
  // "//c.test/b.png" still gets https.
  EXPECT_EQ(extract_web_image_urls("not a url", R"(<img src="a.png"><img src="//c.test/b.png">)"),
            (Urls{"https://c.test/b.png"}));
}

TEST(WebImageUrls, CharacterReferencesAreDecodedBeforeResolving) {
  // "&copy=2" must stay as written: a named reference without a semicolon and followed by "=" is
  // ordinary query text in an attribute. Decoding it would corrupt the address.
  EXPECT_EQ(extract(R"(<img src="/p/1.jpg?w=1&amp;h=2"><img src="&#x2F;p&#47;2.jpg"><img src="/p/3.jpg?a=1&copy=2">)"),
            (Urls{"https://site.example.test/p/1.jpg?w=1&h=2", "https://site.example.test/p/2.jpg",
                  "https://site.example.test/p/3.jpg?a=1&copy=2"}));
  // Without a semicolon a name such as "&not" is decoded before a space but not before a letter or
  // "=". Zero, surrogates and values above 0x10FFFF become U+FFFD; 0x80 and 150 are read as
  // Windows-1252, giving the euro sign and the en dash.
  const std::pair<const char*, const char*> cases[] = {
      {"a&amp;b", "a&b"},       {"&quot;&#39;&apos;", "\"''"},
      {"&lt;&gt", "<>"},        {"&notit;", "&notit;"},
      {"&notin;", "∉"},         {"&not x", "¬ x"},
      {"&amp=", "&amp="},       {"&#0;&#x110000;", "\uFFFD\uFFFD"},
      {"&#x80;&#150;", "€–"},   {"&#xD800;", "\uFFFD"},
      {"&#;&#x;&", "&#;&#x;&"}, {"&unknown;", "&unknown;"},
      {"&#65&#x42;C", "ABC"},   {"&NotNestedGreaterGreater;", "⪢̸"},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_html_attribute_value(raw), decoded) << raw;
}

TEST(WebImageUrls, BlockedWordsCountOnlyAsWholeWords) {
  // "uploads" ends in "ads" and "silicon" contains "icon", so a plain substring search could lose
  // real pages. The host and the query are searched as well as the path.
  EXPECT_EQ(extract(R"(<img src="/uploads/1.jpg"><img src="/silicon/2.jpg"><img src="/thumbsup3.jpg">)"
                    R"(<img src="/logo.png"><img src="/icons/a.png"><img src="/img/Thumbnail_1.jpg">)"
                    R"(<img src="https://ads.cdn.test/4.jpg"><img src="/p/5.jpg?tracking=1"><img src="/logo2.png">)"),
            (Urls{"https://site.example.test/uploads/1.jpg", "https://site.example.test/silicon/2.jpg",
                  "https://site.example.test/thumbsup3.jpg"}));
  // Digits straight after a word do not hide it, so logo2 is still blocked.
  for (const char* url : {"https://x.test/logo2.png", "https://x.test/img/icons8.png", "https://x.test/banner01.jpg"}) {
    EXPECT_TRUE(has_blocked_word(url)) << url;
  }
  EXPECT_TRUE(has_blocked_word("https://x.test/banners/1.png"));
  EXPECT_TRUE(has_blocked_word("https://x.test/a-avatar.png"));
  // A further letter makes a different word: "adsl" is not "ads".
  EXPECT_FALSE(has_blocked_word("https://x.test/adsl/1.png"));
}

TEST(WebImageUrls, DuplicatesCompareTheSerialisedAddress) {
  // Scheme and host are lower-cased and "./" is removed before comparing, so different spellings
  // of one address count once, at the place of the first.
  EXPECT_EQ(
      extract(R"(<img src="a.png"><img data-src="a.png"><img src="https://Site.example.test/read/a.png">)"
              R"(<img src="https://site.example.test/read/b.png"><img src="HTTPS://SITE.example.test/read/./b.png">)"),
      (Urls{"https://site.example.test/read/a.png", "https://site.example.test/read/b.png"}));
}

TEST(WebImageUrls, PageOrdering) {
  const auto html = [](std::initializer_list<const char*> names) {
    std::string out;
    for (const char* n : names) out += std::string("<img src=\"") + n + "\">";
    return out;
  };
  const auto names = [](const Urls& urls) {
    Urls out;
    // Cuts a fixed length, so each address must start with that prefix; substr throws if one is
    // shorter.
    for (const auto& u : urls) out.push_back(u.substr(std::string("https://site.example.test/read/").size()));
    return out;
  };
  // Addresses without a number move to the front in page order, followed by the numbered ones in
  // ascending order.
  EXPECT_EQ(names(extract(html({"a.jpg", "3.jpg", "1.jpg", "b.jpg", "2.jpg"}))),
            (Urls{"a.jpg", "b.jpg", "1.jpg", "2.jpg", "3.jpg"}));
  // A single numbered address among three is not enough to reorder the page.
  EXPECT_EQ(names(extract(html({"cover.jpg", "7.jpg", "x.jpg"}))), (Urls{"cover.jpg", "7.jpg", "x.jpg"}));
  // Equal numbers keep their page order, so y/1.jpg stays ahead of x/1.jpg.
  EXPECT_EQ(names(extract(html({"y/1.jpg", "x/1.jpg", "0.jpg"}))), (Urls{"0.jpg", "y/1.jpg", "x/1.jpg"}));
}

TEST(WebImageUrls, PageNumbersAndExtensions) {
  // The last digit run of the file name wins: ch10_p05 gives 5. Query and fragment are cut first,
  // so "7.png#frag/8" gives 7. 4294967295 is the largest uint32_t; a longer number gives no value
  // instead of wrapping.
  const std::pair<const char*, std::optional<uint32_t>> numbers[] = {{"https://x.test/001.jpg", 1u},
                                                                     {"https://x.test/ch10_p05.webp?x=1", 5u},
                                                                     {"https://x.test/page-12.final.png", 12u},
                                                                     {"https://x.test/cover.jpg", std::nullopt},
                                                                     {"https://x.test/99999999999.jpg", std::nullopt},
                                                                     {"https://x.test/4294967295.png", 4294967295u},
                                                                     {"https://x.test/a/1.png/", std::nullopt},
                                                                     {"7.png#frag/8", 7u},
                                                                     {"12", 12u}};
  for (const auto& [url, number] : numbers) EXPECT_EQ(page_number_from_image_url(url), number) << url;

  // A trailing "/" or "/." is ignored here, although page_number_from_image_url gives no number
  // for "a/1.png/". A name that is only ".png" has no extension.
  const std::pair<const char*, std::optional<std::string>> extensions[] = {
      {"https://x.test/img/page.JPG?v=2", "jpg"}, {"https://x.test/show.php?f=1.jpg", std::nullopt},
      {"https://x.test/a/1.png/", "png"},         {"https://x.test/a/1.WebP/.", "webp"},
      {"https://x.test/a/..", std::nullopt},      {"https://x.test/.png", std::nullopt},
      {"https://x.test/a.jpeg#x.gif", "jpeg"},    {"https://x.test/a.gif", std::nullopt}};
  for (const auto& [url, extension] : extensions) EXPECT_EQ(web_image_extension(url), extension) << url;
}

TEST(WebImageUrls, LongDataAttributesAreFine) {
  // 8 << 20 is 8,388,608 characters in one value; a matcher that recursed per character would run
  // out of stack.
  std::string html = "<img src=\"data:image/png;base64," + std::string(8 << 20, 'A') + "\">";
  html += "<img src=\"1.png\"><img src=\"2.png\">";
  EXPECT_EQ(extract(html).size(), 2u);
}

}  // namespace
}  // namespace pw
