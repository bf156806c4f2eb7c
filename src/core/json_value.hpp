// A parsed JSON document that keeps what the strict record reader needs: members in file
// order (duplicates included), the exact number kind, and byte offsets for error positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw::json {

struct Member;

struct Value {
  enum class Kind : uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  uint64_t uint = 0;   // Kind::UInt: a non-negative integer that fits 64 bits
  int64_t sint = 0;    // Kind::Int: a negative integer that fits 64 bits
  double number = 0;   // Kind::Float, and every number as a double
  std::string string;
  std::vector<Value> items;
  std::vector<Member> members;
  // Byte offset just past the value's first character (containers) or its last (scalars),
  // and just past its last character: the reader's position when it looked at the value.
  std::size_t begin = 0;
  std::size_t end = 0;

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_number() const { return kind == Kind::UInt || kind == Kind::Int || kind == Kind::Float; }
  // The first member with this key, or null.
  const Value* find(std::string_view key) const;
};

struct Member {
  std::string key;
  std::size_t key_end = 0;  // offset just past the key's closing quote
  Value value;
};

// An error of the reader: its message and the offset it applies to.
struct Error {
  std::string message;
  std::size_t offset = 0;
};

// Parses exactly one JSON value with only white space around it.
std::expected<Value, Error> parse_value(std::string_view text);

// " at line L column C" for an offset of the text (line and column of the character before it).
std::string position_suffix(std::string_view text, std::size_t offset);

// Parses and turns an error into "message at line L column C".
Result<Value> parse(std::string_view text);

}  // namespace pw::json
