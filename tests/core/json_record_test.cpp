/*
 * Checks how C++ structs are read from JSON and written back by way of the field tables in
 * json::Record, and how json::Value holds a parsed document. The first part declares small records
 * and enum names, then reads, writes and compares exact error texts with their line and column.
 * json::read decodes while it parses, and is held to the same results as json::parse followed by
 * json::decode. The last tests cover copies and moves of values, the nesting limit and the size
 * limit.
 */
#include "core/json_record.hpp"

#include <sys/mman.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace pw {
namespace {

enum class Color { Red, Green };

struct Box {
  double x = 0, y = 0;
};

// Mixes a required text and number, an optional, an enum, a defaulted flag and a list of records,
// so one type reaches the different decoding rules.
struct Sample {
  std::string name;
  uint64_t count = 0;
  std::optional<std::string> note;
  Color color = Color::Red;
  bool flag = false;
  std::vector<Box> boxes;
};

}  // namespace

// A specialisation must stand in a namespace that encloses the template, so the unnamed namespace
// is closed before these and opened again after them. The names follow the order of the
// enumerators: "green" at index 1 is Color::Green.
template <>
struct json::EnumNames<Color> {
  static constexpr std::array<std::string_view, 2> names{"red", "green"};
};
template <>
struct json::Record<Box> {
  static constexpr std::string_view name = "Box";
  // Lets a Box be read from [1,2] as x = 1 and y = 2, besides the object form; writing uses the
  // object form.
  static constexpr bool array_form = true;
  static constexpr auto fields = std::tuple{json::field("x", &Box::x), json::field("y", &Box::y)};
};
template <>
struct json::Record<Sample> {
  static constexpr std::string_view name = "Sample";
  // The order here is the order in which keys are written; reading takes them in any order. flag
  // may be absent because of kDefaulted and note because it is optional, while leaving out one of
  // the others is an error.
  static constexpr auto fields = std::tuple{json::field("name", &Sample::name),
                                            json::field("count", &Sample::count),
                                            json::field("note", &Sample::note),
                                            json::field("color", &Sample::color),
                                            json::field("flag", &Sample::flag, json::kDefaulted),
                                            json::field("boxes", &Sample::boxes)};
};

namespace {

TEST(JsonRecord, ReadsAndWritesBothForms) {
  // flag and note are absent, one box is an array and the other an object, and the unknown key
  // "zzz" is skipped with all it holds.
  auto s = json::read<Sample>(R"({"name":"a","count":3,"color":"green","boxes":[[1,2],{"x":3.5,"y":4}],"zzz":[1,{}]})");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->name, "a");
  EXPECT_EQ(s->count, 3u);
  EXPECT_FALSE(s->note);
  EXPECT_EQ(s->color, Color::Green);
  ASSERT_EQ(s->boxes.size(), 2u);
  EXPECT_EQ(s->boxes[1].x, 3.5);
  // note comes out as null rather than being dropped, and whole doubles keep a ".0", so 1 in the
  // input returns as 1.0.
  EXPECT_EQ(
      json::to_compact(*s),
      R"({"name":"a","count":3,"note":null,"color":"green","flag":false,"boxes":[{"x":1.0,"y":2.0},{"x":3.5,"y":4.0}]})");
  Sample empty{"e", 0, {}, Color::Red, true, {}};
  EXPECT_EQ(json::to_pretty(empty),
            "{\n  \"name\": \"e\",\n  \"count\": 0,\n  \"note\": null,\n  \"color\": \"red\",\n  \"flag\": true,\n  "
            "\"boxes\": []\n}");
  auto back = json::read<Sample>(json::to_pretty(*s));
  ASSERT_TRUE(back);
  EXPECT_EQ(json::to_compact(*back), json::to_compact(*s));
}

TEST(JsonRecord, ErrorTexts) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1 and point at the last character read. In the first case the second "name"
  // ends at column 18; a missing field is noticed at the closing brace, column 37 in the second.
  // 18446744073709551616 is one more than a uint64_t holds, so it is reported as a floating point
  // number.
  const Case cases[] = {
      {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
      {R"({"name":"a","color":"red","boxes":[]})", "missing field `count` at line 1 column 37"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 22"},
      {R"({"name":"a","count":2.5})", "invalid type: floating point `2.5`, expected u64 at line 1 column 23"},
      {R"({"name":"a","count":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 40"},
      {R"({"name":"a","count":1,"color":"Red"})",
       "unknown variant `Red`, expected `red` or `green` at line 1 column 35"},
      {R"({"name":"a","count":1,"color":"red","flag":null,"boxes":[]})",
       "invalid type: null, expected a boolean at line 1 column 47"},
      {R"({"name":"a","count":1,"color":"red","boxes":[[1]]})",
       "invalid length 1, expected struct Box with 2 elements at line 1 column 48"},
      {R"([1])", "invalid type: sequence, expected struct Sample at line 1 column 1"},
      {"{\n  \"name\": \"a\",\n  \"count\": x}", "expected value at line 3 column 12"},
      {R"({"name":"a"} x)", "trailing characters at line 1 column 14"},
      {R"({"name":"a)", "EOF while parsing a string at line 1 column 10"},
  };
  for (const auto& c : cases) {
    auto r = json::read<Sample>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

// Reading as it parses must give what parsing the whole text and then decoding gives.
TEST(JsonRecord, ReadingAsItParsesMatchesParsingFirst) {
  // The reference way. TRY returns a syntax error before any decoding starts, so a syntax error
  // anywhere wins over a decoding error, even an earlier one. json::read meets the decoding error
  // first and must still report the syntax error, as in the second text with its count of -1 and
  // the stray x.
  const auto parsed_first = [](std::string_view text) -> Result<Sample> {
    const json::Value value = TRY(json::parse(text));
    return json::decode<Sample>(value, text);
  };
  const char* texts[] = {
      R"( {"boxes":[],"zzz":{"deep":[[1,{"k":"\u00e9"}]]},"name":"a","count":1,"color":"red","note":"n"} )",
      R"({"name":"a","count":-1,"color":"red","boxes":[] x)",         // a decoding error, then a syntax error
      R"({"name":"a","count":1,"color":"red","boxes":[[1,"x",3]]})",  // wrong length before a wrong element
      R"({"name":"a","count":1,"color":"red","boxes":[{"x":1}]})",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2],]})",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2]],"zzz":[1,}])",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2]],"name":"b"})",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2]],"zzz":"\ud800"})",
      R"({"name":"a","count":1,"color":"red","note":null,"boxes":{"x":1}})",
      R"({"name":"a","count":1,"color":"red","boxes":null})",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2]]} {})",
      R"({"name":"a","count":1,"color":"red","boxes":[[1,2]])",
      R"({"name":"a" "count":1})",
      R"({"name":"a",})",
      R"({1:2})",
      R"("text")",
      "",
  };
  for (const char* text : texts) {
    const auto streamed = json::read<Sample>(text);
    const auto whole = parsed_first(text);
    ASSERT_EQ(streamed.has_value(), whole.has_value()) << text;
    if (streamed) EXPECT_EQ(json::to_compact(*streamed), json::to_compact(*whole)) << text;
    else EXPECT_EQ(streamed.error(), whole.error()) << text;
  }
  // Skipped values count towards the nesting limit too: 200 arrays under an unknown key must fail
  // alike in both ways.
  const std::string deep_skipped = R"({"zzz":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_EQ(json::read<Sample>(deep_skipped).error(), parsed_first(deep_skipped).error());
}

// A record laid flat into two others: the same keys in the same place, each outer record
// with its own flags.
struct Inner {
  // Defaults that differ from zero and empty, so a test can tell a kept default from a cleared
  // field.
  uint64_t a = 7;
  std::string b = "b";
};
struct Outer {
  std::string first;
  Inner inner;
  bool last = false;
};
struct OuterDefaulted {
  Inner inner;
};

}  // namespace

template <>
struct json::Record<Inner> {
  static constexpr std::string_view name = "Inner";
  static constexpr auto fields = std::tuple{json::field("a", &Inner::a), json::field("b", &Inner::b)};
};
template <>
struct json::Record<Outer> {
  static constexpr std::string_view name = "Outer";
  static constexpr bool array_form = true;
  // flatten puts the fields of Inner in this place, so the array form has four elements: first, a,
  // b, last.
  static constexpr auto fields = json::fields(json::field("first", &Outer::first), json::flatten(&Outer::inner),
                                              json::field("last", &Outer::last));
};
template <>
struct json::Record<OuterDefaulted> {
  static constexpr std::string_view name = "OuterDefaulted";
  // The flag covers the fields of the flattened record: with a absent, Inner's own 7 stays. Outer
  // flattens the same Inner without it and so requires both keys.
  static constexpr auto fields = json::fields(json::flatten(&OuterDefaulted::inner, json::kDefaulted));
};

namespace {

TEST(JsonRecord, FlattenedRecordsKeepTheirKeysInPlace) {
  const auto outer = json::read<Outer>(R"({"last":true,"b":"x","first":"f","a":2})");
  ASSERT_TRUE(outer) << outer.error();
  EXPECT_EQ(outer->inner.a, 2u);
  EXPECT_EQ(outer->inner.b, "x");
  EXPECT_EQ(json::to_compact(*outer), R"({"first":"f","a":2,"b":"x","last":true})");
  const auto from_array = json::read<Outer>(R"(["f",3,"y",false])");
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(from_array->inner.b, "y");
  EXPECT_EQ(json::read<Outer>(R"({"first":"f","a":2,"last":true})").error(), "missing field `b` at line 1 column 31");
  EXPECT_EQ(json::read<Outer>(R"({"first":"f","a":2,"a":3})").error(), "duplicate field `a` at line 1 column 22");

  const auto defaulted = json::read<OuterDefaulted>(R"({"b":"z"})");
  ASSERT_TRUE(defaulted) << defaulted.error();
  EXPECT_EQ(defaulted->inner.a, 7u);
  EXPECT_EQ(defaulted->inner.b, "z");
}

TEST(JsonRecord, WritesInvalidUtf8AsReplacement) {
  // The literal is split because b is a hex digit and would otherwise be taken into the \xff
  // escape.
  Sample s{
      "a\xff"
      "b\"\\\n",
      0,
      {},
      Color::Red,
      false,
      {}};
  // EF BF BD is U+FFFD in UTF-8, put in place of the lone FF byte; the quote, backslash and line
  // break after it are escaped as usual.
  EXPECT_NE(json::to_compact(s).find(R"("name":"a)"
                                     "\xEF\xBF\xBD"
                                     R"(b\"\\\n")"),
            std::string::npos);
}

TEST(JsonRecord, DeepNestingIsAnErrorNotACrash) {
  // A parser that recursed without a limit could run out of stack on 100000 open brackets.
  std::string deep(100000, '[');
  auto r = json::parse(deep);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("recursion limit exceeded"), std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

TEST(JsonValue, CopiesAndMovesKeepEveryKindAndText) {
  const std::string text =
      R"({"a":"short","long key that is not inline":"a text longer than the inline bytes","n":[1,-2,2.5,)"
      R"([true,null,""],{}],"u":18446744073709551615,"":[]})";
  // Declared outside the block so that they outlive the parsed document, which shows that they do
  // not lean on its memory.
  json::Value copy, moved, part;
  {
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed) << parsed.error();
    copy = *parsed;
    part = *parsed->find("n");  // stands alone once the document is gone
    // Must come last, since it takes the contents the two copies above were made from.
    moved = std::move(*parsed);
  }
  json::Value assigned;
  assigned = copy;
  EXPECT_EQ(json::dump_compact(json::to_json(part)), R"([1,-2,2.5,[true,null,""],{}])");
  // A copied part keeps its offsets into the original text instead of counting from its own start.
  EXPECT_EQ(part.begin_offset(), copy.find("n")->begin_offset());
  EXPECT_EQ(part.items()[4].begin_offset(), part.items()[4].end_offset() - 1);
  EXPECT_EQ(part.items()[3].end_offset(), copy.find("n")->items()[3].end_offset());
  for (const json::Value* v : {&copy, &moved, &assigned}) {
    EXPECT_EQ(json::dump_compact(json::to_json(*v)), text);
    ASSERT_EQ(v->members().size(), 5u);
    EXPECT_EQ(v->members()[1].key(), "long key that is not inline");
    EXPECT_EQ(v->find("a")->string(), "short");
    // The greatest uint64_t must come back exactly, which a detour through a double would not
    // allow.
    EXPECT_EQ(v->members()[3].value.uint(), UINT64_MAX);
    EXPECT_EQ(v->find("n")->items()[1].sint(), -2);
    EXPECT_EQ(v->find("n")->items()[1].number(), -2.0);
    // 13 bytes run up to the first comma, then come two quotes and a key of 27 characters: 13 + 2
    // + 27 = 42.
    EXPECT_EQ(v->members()[1].key_end(), 42u);
  }
}

TEST(JsonValue, RefusesATextPastTheLimitBeforeReadingIt) {
  // An untouched mapping: the pages are never read, so nothing is allocated.
  const std::size_t size = json::kMaxJsonTextBytes + 1;
  void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  auto refused = json::parse(std::string_view(static_cast<const char*>(pages), size));
  ::munmap(pages, size);
  // Checked after the pages are unmapped, because a failing ASSERT returns at once and would leave
  // the mapping behind.
  ASSERT_FALSE(refused);
  // Column 0 tells that not even the first byte was read.
  EXPECT_EQ(refused.error(),
            fmt::format("JSON text of {} bytes is larger than the limit of {} bytes at line 1 column 0", size,
                        json::kMaxJsonTextBytes));
}

}  // namespace
}  // namespace pw
