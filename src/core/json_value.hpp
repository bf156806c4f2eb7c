// A parsed JSON document that keeps what the strict record reader needs: members in file
// order (duplicates included), the exact number kind, and byte offsets for error positions.
//
// Compact: a value is a 12-byte node. A document is read twice, once to check it and count
// each container's items and its texts' bytes, then into one block of exactly that size where
// each container's items and each text lie at an offset from their node. So a document takes
// about three times the text of an array of small numbers, and about the text itself of one
// long string. Texts longer than `kMaxJsonTextBytes` are refused. `Reader` reads the same text
// value by value, for records decoded without a whole document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pw::json {

// Well above any record or reply the program reads; offsets fit 32 bits.
inline constexpr std::size_t kMaxJsonTextBytes = std::size_t{256} << 20;

struct Member;

class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

  Value() = default;
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Kind kind() const { return static_cast<Kind>(node().head_ & kKindMask); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_number() const { return kind() == Kind::UInt || kind() == Kind::Int || kind() == Kind::Float; }

  // Kind::Bool: its value; false for other kinds.
  bool boolean() const;
  // Kind::UInt: a non-negative integer that fits 64 bits; Kind::Int: a negative one.
  uint64_t uint() const;
  int64_t sint() const;
  // Every number as a double; 0 for other kinds.
  double number() const;
  // Kind::String: the decoded text; empty for other kinds.
  std::string_view string() const;
  // Kind::Array: the items; Kind::Object: the members in file order. Empty for other kinds.
  std::span<const Value> items() const;
  std::span<const Member> members() const;
  // The first member with this key, or null.
  const Value* find(std::string_view key) const;

  // Byte offset just past a container's first character, and just past the value's last
  // character: the reader's position when it looked at the value. A scalar's begin is its end.
  uint32_t begin_offset() const;
  uint32_t end_offset() const { return node().head_ >> kKindBits; }

 private:
  friend class Reader;
  friend struct Tree;

  static constexpr uint32_t kKindBits = 3;
  static constexpr uint32_t kKindMask = (1u << kKindBits) - 1;
  // Marks a value that owns a block: the document's root node is the block's first.
  static constexpr uint32_t kOwner = ~uint32_t{0};

  const Value& node() const;
  // Whether the node's items or text lie in a block beside it.
  bool uses_block() const;
  // The block a container's items or a text start at, `payload_[1]` words after the node.
  const uint32_t* at_offset() const;
  uint32_t* owned_block() const;
  void set(Kind kind, uint32_t end) { head_ = static_cast<uint32_t>(kind) | (end << kKindBits); }
  template <class T>
  T load() const;
  template <class T>
  void store(T value);
  void release() noexcept;
  void copy_from(const Value& other);

  uint32_t head_ = 0;  // the kind, and the end offset above it; or kOwner
  // Numbers: their 8 bytes. Texts: the byte count and the block offset. Containers: the item
  // count and the block offset (the block starts with the begin offset), or 0 and the begin
  // offset when empty. Owners: the block's address.
  uint32_t payload_[2] = {0, 0};
};

static_assert(sizeof(Value) == 12);

struct Member {
  Value key_value;  // a string
  Value value;

  std::string_view key() const { return key_value.string(); }
  // Offset just past the key's closing quote.
  std::size_t key_end() const { return key_value.end_offset(); }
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
  // What the checking pass learns for the building pass: each container's number of items,
  // in the order they open, and the words of the block the document takes.
  struct Plan {
    std::vector<uint32_t> counts;
    std::size_t next = 0;
    uint64_t words = 0;
  };

  std::unexpected<Error> error(std::string message, std::size_t offset) const;
  void skip_space();
  bool at_end() const { return pos_ >= text_.size(); }
  // Checks the value when `out` is null (planning it when `plan_` is set), else builds it
  // into `out` from the plan, its items and texts at `bump_`.
  Step parse(Value* out, int depth);
  Step build(Value& out, Plan& plan);
  Step literal(Value* out, std::string_view word, Value::Kind kind, bool flag);
  Step string_value(Value* out);
  Step number(Value* out);
  Step hex4(uint32_t& out);
  template <class Sink>
  Step string(Sink& out);
  template <class Item>
  Item* open_container(Value* out, Value::Kind kind, uint32_t begin, std::size_t& planned);
  void close_container(Value* out, std::size_t planned, uint32_t count, uint32_t words_per_item);
  Step array(Value* out, int depth);
  Step object(Value* out, int depth);
  Step check_depth(int depth);
  Step after_element(char close, std::string_view container, bool& more);
  Step after_item(bool& more);
  Step after_member(bool& more);
  Step key_and_colon(Member* into, std::string* text = nullptr);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  uint32_t key_end_ = 0;
  std::string scratch_;  // the key being decoded
  Plan* plan_ = nullptr;
  uint32_t* bump_ = nullptr;  // where the building pass places the next block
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
