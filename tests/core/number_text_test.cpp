/*
 * Pins down two conversions that must undo each other: parse_number turns a whole text into an
 * optional double, and plain_number_text writes a double without an exponent. The second test
 * feeds the writer's output back into the parser, so a change to either side can fail it.
 */
#include "core/number_text.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(ParseNumber, AcceptsOnlyOneWholeStrtodNumber) {
  const std::pair<const char*, double> numbers[] = {{"12", 12},   {"-3.5e2", -350},    {"+4", 4},          {".5", 0.5},
                                                    {"0x10", 16}, {"1e400", HUGE_VAL}, {"-inf", -HUGE_VAL}};
  // An empty result equals no double, so a refusal fails here too. Overflow is a value: "1e400"
  // gives HUGE_VAL.
  for (const auto& [text, value] : numbers) EXPECT_EQ(parse_number(text), value) << text;
  // NaN does not equal itself, so it cannot join the table; the fallback 0 makes a refusal fail.
  EXPECT_TRUE(std::isnan(parse_number("nan").value_or(0)));
  for (const char* text : {"12px", " 12", "\t1", "12 ", "", "1,5", "-", "e5", "0x"}) {
    EXPECT_FALSE(parse_number(text)) << '"' << text << '"';
  }
  // The explicit length 3 keeps the NUL and the 5 in the view.
  EXPECT_FALSE(
      parse_number(std::string_view("1\0"
                                    "5",
                                    3)))
      << "an inner NUL is not the end of the text";
}

TEST(PlainNumberText, ShortestPositionalForm) {
  const std::pair<double, const char*> cases[] = {{14, "14"},
                                                  {0.86, "0.86"},
                                                  {0.92, "0.92"},
                                                  {20, "20"},
                                                  {-2.5, "-2.5"},
                                                  {0.1 + 0.2, "0.30000000000000004"},
                                                  {1e21, "1000000000000000000000"},
                                                  {1.5e-7, "0.00000015"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(plain_number_text(value), text);
    EXPECT_EQ(parse_number(plain_number_text(value)), value) << text;
  }
  EXPECT_EQ(parse_number(plain_number_text(5e-324)), 5e-324);
  EXPECT_EQ(parse_number(plain_number_text(1.7976931348623157e308)), 1.7976931348623157e308);
}

}  // namespace
}  // namespace pw
