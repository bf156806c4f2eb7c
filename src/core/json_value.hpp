// A parsed JSON document that keeps what the strict record reader needs: members in file
// order (duplicates included), the exact number kind, and byte offsets for error positions.
//
// Compact: a value takes 24 bytes, its children and text are held in blocks of exactly their
// size, and short texts (keys) inside the value, so a document takes a small multiple of its
// text's size. Texts longer than `kMaxJsonTextBytes` are refused. `Reader` reads the same
// text value by value, for records decoded without a whole document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw::json {

// Well above any record or reply the program reads; offsets fit 32 bits.
inline constexpr std::size_t kMaxJsonTextBytes = std::size_t{256} << 20;

struct Member;

class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  // Byte offset just past the value's first character (containers) or its last (scalars),
  // and just past its last character: the reader's position when it looked at the value.
  uint32_t begin = 0;
  uint32_t end = 0;

  Value() = default;
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_number() const { return kind == Kind::UInt || kind == Kind::Int || kind == Kind::Float; }

  // Kind::UInt: a non-negative integer that fits 64 bits; Kind::Int: a negative one.
  uint64_t uint() const { return kind == Kind::UInt ? payload_.uint : 0; }
  int64_t sint() const { return kind == Kind::Int ? payload_.sint : 0; }
  // Every number as a double; 0 for other kinds.
  double number() const;
  // Kind::String: the decoded text; empty for other kinds.
  std::string_view string() const;
  // Kind::Array: the items; Kind::Object: the members in file order. Empty for other kinds.
  std::span<const Value> items() const;
  std::span<const Member> members() const;
  // The first member with this key, or null.
  const Value* find(std::string_view key) const;

 private:
  friend struct ValueBuilder;
  void release() noexcept;
  void shallow_copy(const Value& other) noexcept;
  void take(Value& other) noexcept;  // leaves `other` null
  void copy_from(const Value& other);

  static constexpr uint32_t kInlineChars = 8;

  uint32_t count_ = 0;  // bytes of a string, items of an array, members of an object
  union Payload {
    uint64_t uint;
    int64_t sint;
    double real;
    char chars[kInlineChars];  // a string of at most kInlineChars bytes
    char* text;                // a longer string
    Value* items;
    Member* members;
  } payload_{.uint = 0};
};

struct Member {
  Value key_value;  // a string
  Value value;

  std::string_view key() const { return key_value.string(); }
  // Offset just past the key's closing quote.
  std::size_t key_end() const { return key_value.end; }
};

// An error of the reader: its message and the offset it applies to.
struct Error {
  std::string message;
  std::size_t offset = 0;
};

// Reads a text value by value, so that a record can be decoded without a whole document in
// memory: containers are entered and their items or keys taken one at a time, any value can be
// built whole or skipped. Every value read is checked as `parse_value` checks it, with the same
// error texts and offsets.
class Reader {
 public:
  using Step = std::expected<void, Error>;

  explicit Reader(std::string_view text) : text_(text) {}

  // The size check and the white space before the document.
  Step start();
  // Only white space after the document.
  Step finish();
  // The first character of the next value, after white space; EOF is an error.
  std::expected<char, Error> peek();
  // The next value, built whole.
  Step value(Value& out);
  // The next value, read and dropped.
  Step skip();
  // Consumes the `[` or `{` of the next value; gives the offset just past it.
  std::expected<uint32_t, Error> enter();
  // The array that follows, read without keeping it: its number of items and the bytes it
  // spans. The reader stays where it was.
  struct ArrayExtent {
    std::size_t items = 0;
    std::size_t bytes = 0;
  };
  std::expected<ArrayExtent, Error> measure_array();
  // Before each item of an entered array: whether one follows (false: the `]` is consumed).
  std::expected<bool, Error> next_item(bool first);
  // Before each member of an entered object: its key, the reader then at its value; none once
  // the `}` is consumed. The text is valid until the next key is read.
  std::expected<std::optional<std::string_view>, Error> next_key(bool first);
  // Just past the last character read: a closed container's end.
  uint32_t offset() const { return static_cast<uint32_t>(pos_); }
  // Just past the closing quote of the last key read.
  uint32_t key_end() const { return key_end_; }

 private:
  std::unexpected<Error> error(std::string message, std::size_t offset) const;
  void skip_space();
  bool at_end() const { return pos_ >= text_.size(); }
  Step parse(Value* out, int depth);  // builds into `out` unless it is null
  Step literal(Value* out, std::string_view word, Value::Kind kind, bool flag);
  Step string_value(Value* out);
  Step number(Value* out);
  Step hex4(uint32_t& out);
  Step string(std::string& out);
  Step array(Value* out, int depth);
  Step object(Value* out, int depth);
  Step check_depth(int depth);
  Step after_item(bool& more);
  Step after_member(bool& more);
  Step key_and_colon(Member* into);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  uint32_t key_end_ = 0;
  std::string scratch_;  // the string or key being decoded
  std::deque<Value> items_;
  std::deque<Member> members_;
};

// Parses exactly one JSON value with only white space around it.
std::expected<Value, Error> parse_value(std::string_view text);

// Checks the text as `parse_value` does, keeping nothing.
std::expected<void, Error> check_syntax(std::string_view text);

// " at line L column C" for an offset of the text (line and column of the character before it).
std::string position_suffix(std::string_view text, std::size_t offset);

// Parses and turns an error into "message at line L column C".
Result<Value> parse(std::string_view text);

}  // namespace pw::json
