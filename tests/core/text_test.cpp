/*
 * Fixes the byte-level results of the text helpers (UTF-8 checking and repair, trimming,
 * lowercasing, Base64) and of the RFC 3339 time format. The tests are independent of each other
 * and compare literal inputs with literal outputs, mostly written as escaped bytes.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

#include "core/time.hpp"

namespace pw {
namespace {

TEST(Text, Utf8CheckAndLossyDecode) {
  EXPECT_TRUE(is_valid_utf8(std::string("a\0b", 3)));
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80"));
  // Each sequence at every offset of an eight-byte run of ASCII, and ahead of one.
  for (std::size_t pad = 0; pad < 10; ++pad) {
    const std::string ascii(pad, 'a');
    EXPECT_TRUE(is_valid_utf8(ascii + "\xF0\x9F\x98\x80" + "abcdefghij")) << pad;
    // In order: an overlong form, a surrogate, a code point above U+10FFFF, a sequence cut short,
    // and a byte that UTF-8 never uses.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"}) {
      EXPECT_FALSE(is_valid_utf8(bad)) << bad;
      EXPECT_FALSE(is_valid_utf8(ascii + bad)) << pad << bad;
      EXPECT_FALSE(is_valid_utf8(ascii + bad + "abcdefghij")) << pad << bad;
    }
  }
  struct Case {
    std::string in, out;
  };
  const std::string R = "\xEF\xBF\xBD";
  // Bytes that begin a possible sequence share one replacement, so E2 82 before "x" gives one. In
  // ED A0 80 the A0 cannot follow ED, so each of the three bytes gets its own.
  const Case cases[] = {
      {"ok", "ok"},
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xE2\x82"
       "x",
       R + "x"},                    // truncated 3-byte sequence: one replacement
      {"\xF0\x9F\x98", R},          // truncated at the end
      {"\xC0\x80", R + R},          // overlong: each byte on its own
      {"\xED\xA0\x80", R + R + R},  // surrogate
      {"\xE2\x82\xAC\x80", "\xE2\x82\xAC" + R},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.out);
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000\u00A0 a b\t\n\u2029"), "a b");
  EXPECT_EQ(trim("\u200B a"), "\u200B a");  // zero width space is not White_Space
  EXPECT_TRUE(is_blank(" \u2003\n"));
  EXPECT_FALSE(is_blank(" x "));
}

TEST(Text, LowercaseIsFullAndLocaleIndependent) {
  EXPECT_EQ(to_lower("ABC"), "abc");
  // The literal is split because "D" is a hex digit and would be read as part of the escape before
  // it.
  EXPECT_EQ(to_lower("\xC4\xB0"
                     "D"),
            "i\xCC\x87"
            "d");  // İ → i + combining dot above
  EXPECT_EQ(to_lower("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");
}

TEST(Text, Base64) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  // The bits of FF FE 00 regroup into 63, 63, 56 and 0, which are "/", "/", "4" and "A"; three
  // bytes need no padding.
  EXPECT_EQ(base64_encode(std::string("\xFF\xFE\x00", 3)), "//4A");
}

TEST(Time, Rfc3339FractionIsTheFewestExactDigits) {
  using namespace std::chrono;
  const SystemTime base = sys_days{2026y / 12 / 16} + 23h + 4min + 5s;
  EXPECT_EQ(format_rfc3339(base), "2026-12-16T23:04:05+00:00");
  // Fraction digits come in groups of three, so 250 ms prints as .250 and not .25, while 7 ns
  // needs all nine.
  EXPECT_EQ(format_rfc3339(base + 250ms), "2026-12-16T23:04:05.250+00:00");
  EXPECT_EQ(format_rfc3339(base + 123456us), "2026-12-16T23:04:05.123456+00:00");
  EXPECT_EQ(format_rfc3339(base + 7ns), "2026-12-16T23:04:05.000000007+00:00");
}

}  // namespace
}  // namespace pw
