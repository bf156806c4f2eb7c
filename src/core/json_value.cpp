/*
 * Parses JSON text into compact value trees and gives read access to them. The reader first checks
 * a text, list or object while counting the words it needs, then parses the same characters again
 * into one block of that size. Nodes refer to their contents by distance from themselves, so a
 * whole document is copied as raw words, while a node inside one is rebuilt by Tree. A reader is
 * started before its first value and finished after its last; between the two, callers may also
 * step through lists and objects without building a tree.
 */
#include "core/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"

namespace pw::json {
namespace {

// Bounds the recursion of the parser. Depth counts from 0 and is refused at 128, so 128 nested
// containers pass and the next one fails.
constexpr int kMaxDepth = 128;

// Block sizes in 4-byte words.
constexpr uint32_t kItemWords = sizeof(Value) / 4;
constexpr uint32_t kMemberWords = sizeof(Member) / 4;
// Rounds up to whole words so that whatever follows a text stays aligned: 5 bytes take 2 words, 0
// bytes take none.
uint64_t text_words(uint64_t bytes) { return (bytes + 3) / 4; }

// Where a decoded text goes: counted only, into a string, or into its place in a block.
struct CountSink {
  std::size_t size = 0;
  void append(std::string_view part) { size += part.size(); }
};

struct StringSink {
  std::string& text;
  void append(std::string_view part) { text.append(part); }
};

// Does no bounds check of its own; the room must have been counted beforehand by a pass over the
// same characters.
struct BlockSink {
  char* at;
  std::size_t size = 0;
  void append(std::string_view part) {
    std::memcpy(at + size, part.data(), part.size());
    size += part.size();
  }
};

// Encodes first, so each sink sees plain UTF-8 bytes and the counting pass gets the same size as
// the building pass.
template <class Sink>
void append_code_point(Sink& out, uint32_t cp) {
  std::string encoded;
  append_utf8(encoded, static_cast<char32_t>(cp));
  out.append(encoded);
}

}  // namespace

// Builds values outside the reader: copies of a value that are not whole documents.
struct Tree {
  // Words a copy of the value's items and texts takes.
  static uint64_t words(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::String: return text_words(v.string().size());
      case Value::Kind::Array: {
        // The extra word holds the container's begin offset. An empty container takes no words,
        // because that offset then fits in the node itself.
        uint64_t total = v.items().empty() ? 0 : 1 + kItemWords * v.items().size();
        for (const auto& item : v.items()) total += words(item);
        return total;
      }
      case Value::Kind::Object: {
        uint64_t total = v.members().empty() ? 0 : 1 + kMemberWords * v.members().size();
        // The key and value nodes are already part of the member's words, so this adds just what
        // lies behind them.
        for (const auto& m : v.members()) total += words(m.key_value) + words(m.value);
        return total;
      }
      default: return 0;
    }
  }

  // `v` into the node `to`, its items and texts at `bump`.
  static void place(const Value& v, Value& to, uint32_t*& bump) {
    // An owner holds a pointer instead of content, so its root node is the one to copy from.
    const Value& from = v.node();
    // This finishes the copy of a scalar. For a text or container the copied distance fits the old
    // place, so it is replaced below.
    to.head_ = from.head_;
    to.payload_[0] = from.payload_[0];
    to.payload_[1] = from.payload_[1];
    switch (from.kind()) {
      case Value::Kind::String: {
        const std::string_view text = from.string();
        if (text.empty()) return;
        to.payload_[1] = offset_to(to, bump);
        std::memcpy(bump, text.data(), text.size());
        bump += text_words(text.size());
        return;
      }
      case Value::Kind::Array: {
        // Space for the whole row of items is taken before the first item is placed, so the items
        // stay side by side and their own contents follow after them.
        Value* items = block<Value>(to, bump, from.items().size(), from.begin_offset(), kItemWords);
        for (const auto& item : from.items()) place(item, *items++, bump);
        return;
      }
      case Value::Kind::Object: {
        Member* members = block<Member>(to, bump, from.members().size(), from.begin_offset(), kMemberWords);
        for (const auto& m : from.members()) {
          place(m.key_value, members->key_value, bump);
          place(m.value, members->value, bump);
          ++members;
        }
        return;
      }
      default: return;
    }
  }

  // Counts in 4-byte words from the node itself. The target must lie after the node, since the
  // distance is unsigned; being relative, it stays right when the whole block is copied elsewhere.
  static uint32_t offset_to(const Value& node, const uint32_t* at) {
    return static_cast<uint32_t>(at - reinterpret_cast<const uint32_t*>(&node));
  }

  // A container's block of `count` items at `bump`, after its begin offset; none when empty.
  template <class Item>
  static Item* block(Value& node, uint32_t*& bump, std::size_t count, uint32_t begin, uint32_t words_per_item) {
    node.payload_[0] = static_cast<uint32_t>(count);
    if (count == 0) {
      // With no block to hold it, the begin offset takes the slot that otherwise holds the
      // distance; begin_offset tells the two apart by the count.
      node.payload_[1] = begin;
      return nullptr;
    }
    node.payload_[1] = offset_to(node, bump);
    bump[0] = begin;
    Item* items = reinterpret_cast<Item*>(bump + 1);
    // The block is raw words, so each node has to be constructed before it can be filled.
    for (std::size_t i = 0; i < count; ++i) new (items + i) Item();
    bump += 1 + words_per_item * count;
    return items;
  }

  // A block of `words` words, its root node first, for a value that owns it.
  static uint32_t* allocate(uint64_t words) {
    const uint64_t total = 1 + kItemWords + words;
    auto* block = new uint32_t[total];
    // The block records its own length in words, which is what lets copy_from duplicate it without
    // walking the tree.
    block[0] = static_cast<uint32_t>(total);
    new (block + 1) Value();
    return block;
  }

  static Value& root(uint32_t* block) { return *std::launder(reinterpret_cast<Value*>(block + 1)); }

  // The node built in `block`: held as it is when nothing of it lies in the block.
  static void adopt(Value& out, uint32_t* block, bool uses_block) {
    // An earlier block must be freed first, since the lines below overwrite the pointer to it.
    out.release();
    if (!uses_block) {
      const Value& built = root(block);
      out.head_ = built.head_;
      out.payload_[0] = built.payload_[0];
      out.payload_[1] = built.payload_[1];
      delete[] block;
      return;
    }
    out.head_ = Value::kOwner;
    // The payload is made of 4-byte words, so the pointer's bytes are copied in rather than
    // assigned. From here on the value owns the block and frees it in release.
    std::memcpy(out.payload_, &block, sizeof block);
  }

  static void copy(const Value& v, Value& out) {
    // words and place must agree on the size of each node's contents, because place writes with no
    // check against the end of the block.
    const uint64_t needed = words(v);
    uint32_t* block = allocate(needed);
    uint32_t* bump = block + 1 + kItemWords;
    place(v, root(block), bump);
    adopt(out, block, needed > 0);
  }
};

// Many callers pass pos_ + 1, the offset just past the offending character, so that
// position_suffix yields a column counted from 1. At the end of the text that would overshoot,
// hence the limit.
std::unexpected<Error> Reader::error(std::string message, std::size_t offset) const {
  return std::unexpected(Error{std::move(message), std::min(offset, text_.size())});
}

void Reader::skip_space() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// Has to come before the other calls: the size limit is tested here, while later steps narrow
// positions and counts to 32 bits without testing them.
Reader::Step Reader::start() {
  if (text_.size() > kMaxJsonTextBytes) {
    return error(
        fmt::format("JSON text of {} bytes is larger than the limit of {} bytes", text_.size(), kMaxJsonTextBytes), 0);
  }
  skip_space();
  return {};
}

Reader::Step Reader::finish() {
  skip_space();
  // For the text "1 2" the reader stops at offset 2, and the error is reported at offset 3, the
  // third column.
  if (pos_ < text_.size()) return error("trailing characters", pos_ + 1);
  return {};
}

std::expected<char, Error> Reader::peek() {
  skip_space();
  if (at_end()) return error("EOF while parsing a value", pos_);
  return text_[pos_];
}

// Containers and texts are read twice: checked and planned, then built into one block of
// the planned size. Other scalars need no block.
Reader::Step Reader::value(Value& out) {
  skip_space();
  const bool needs_block = !at_end() && (text_[pos_] == '"' || text_[pos_] == '[' || text_[pos_] == '{');
  if (!needs_block) {
    // Frees any block the old value owned before parse overwrites the node in place.
    out = Value();
    return parse(&out, depth_);
  }
  const std::size_t start = pos_;
  Plan plan;
  plan_ = &plan;
  // With no output node, parse checks the syntax and fills the plan. A syntax error is found here,
  // before memory is taken and while `out` is still unchanged.
  const Step checked = parse(nullptr, depth_);
  // The plan is a local, and a later skip would add to it if the pointer stayed set.
  plan_ = nullptr;
  if (!checked) return checked;
  // The second pass has to start at the same character, or the planned counts would not match what
  // it meets.
  pos_ = start;
  return build(out, plan);
}

Reader::Step Reader::build(Value& out, Plan& plan) {
  uint32_t* block = Tree::allocate(plan.words);
  plan_ = &plan;
  // The first word is the block's length and the next ones the root node, so contents start after
  // both.
  bump_ = block + 1 + kItemWords;
  const Step built = parse(&Tree::root(block), depth_);
  plan_ = nullptr;
  bump_ = nullptr;
  if (!built) {
    delete[] block;
    return built;
  }
  // For "" or [] no words were planned, so the node is copied into `out` and the block is freed.
  Tree::adopt(out, block, plan.words > 0);
  return {};
}

// Runs the full checks, number range and escapes included, but stores nothing, since there is
// neither an output node nor a plan.
Reader::Step Reader::skip() {
  skip_space();
  return parse(nullptr, depth_);
}

// Steps over one character without looking at it, so the caller must have seen '[' or '{' through
// peek. The depth added here is taken off again by next_item or next_key at the closing bracket.
std::expected<uint32_t, Error> Reader::enter() {
  skip_space();
  if (auto r = check_depth(depth_); !r) return std::unexpected(r.error());
  ++depth_;
  return static_cast<uint32_t>(++pos_);
}

std::expected<Reader::ArrayExtent, Error> Reader::measure_array() {
  skip_space();
  const std::size_t start = pos_;
  const int depth = depth_;
  ArrayExtent extent;
  const auto walk = [&]() -> Step {
    if (auto r = enter(); !r) return std::unexpected(r.error());
    for (bool first = true;; first = false) {
      auto more = next_item(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      ++extent.items;
      if (auto r = skip(); !r) return r;
    }
  };
  const Step walked = walk();
  // Measured from the opening bracket through the closing one: "[1, 22]" gives 2 items and 7
  // bytes.
  extent.bytes = pos_ - start;
  // Position and depth are put back even after a failure, because the walk may have stopped deep
  // inside the list.
  pos_ = start;
  depth_ = depth;
  if (!walked) return std::unexpected(walked.error());
  return extent;
}

// Between two calls the caller must read or skip exactly one value. On false the closing bracket
// has been consumed and the list is left.
std::expected<bool, Error> Reader::next_item(bool first) {
  bool more = true;
  if (first) {
    skip_space();
    // At the end of the text this still answers true, so the missing value is reported by the read
    // that follows.
    if (!at_end() && text_[pos_] == ']') {
      ++pos_;
      more = false;
    }
  } else if (auto r = after_item(more); !r) {
    return std::unexpected(r.error());
  }
  if (!more) --depth_;
  return more;
}

std::expected<std::optional<std::string_view>, Error> Reader::next_key(bool first) {
  bool more = true;
  if (first) {
    skip_space();
    if (!at_end() && text_[pos_] == '}') {
      ++pos_;
      more = false;
    }
  } else if (auto r = after_member(more); !r) {
    return std::unexpected(r.error());
  }
  if (!more) {
    --depth_;
    return std::optional<std::string_view>{};
  }
  if (auto r = key_and_colon(nullptr, &scratch_); !r) return std::unexpected(r.error());
  // The view points into scratch_, which the next key overwrites, also one in a nested object read
  // from this reader. Use or copy the key before reading its value.
  return std::optional<std::string_view>{scratch_};
}

Reader::Step Reader::check_depth(int depth) {
  if (depth >= kMaxDepth) return error("recursion limit exceeded", pos_ + 1);
  return {};
}

// Expects pos_ at the first character of the value, so callers skip white space first. A null
// `out` means check, and also plan if a plan is set.
Reader::Step Reader::parse(Value* out, int depth) {
  if (at_end()) return error("EOF while parsing a value", pos_);
  const char c = text_[pos_];
  switch (c) {
    case 'n': return literal(out, "null", Value::Kind::Null, false);
    case 't': return literal(out, "true", Value::Kind::Bool, true);
    case 'f': return literal(out, "false", Value::Kind::Bool, false);
    case '"': return string_value(out);
    case '[': return array(out, depth);
    case '{': return object(out, depth);
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return number(out);
      return error("expected value", pos_ + 1);
  }
}

Reader::Step Reader::literal(Value* out, std::string_view word, Value::Kind kind, bool flag) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (pos_ + i >= text_.size()) return error("EOF while parsing a value", text_.size());
    // The offset counts the wrong character itself: in "nulx" it is 4. A letter after a complete
    // word is left for the caller to reject.
    if (text_[pos_ + i] != word[i]) return error("expected ident", pos_ + i + 1);
  }
  pos_ += word.size();
  if (out) {
    out->set(kind, offset());
    out->payload_[0] = flag;
  }
  return {};
}

// Checking counts the text's bytes (planned when planning); building decodes it into its place.
Reader::Step Reader::string_value(Value* out) {
  if (!out) {
    CountSink counted;
    if (auto r = string(counted); !r) return r;
    if (plan_) plan_->words += text_words(counted.size);
    return {};
  }
  BlockSink placed{reinterpret_cast<char*>(bump_)};
  if (auto r = string(placed); !r) return r;
  out->set(Value::Kind::String, offset());
  out->payload_[0] = static_cast<uint32_t>(placed.size);
  if (placed.size > 0) {
    // An empty text has no place in the block, and string() tells it by its zero size.
    out->payload_[1] = Tree::offset_to(*out, bump_);
    bump_ += text_words(placed.size);
  }
  return {};
}

// Finds the end of the number by the JSON grammar, then converts it: without a sign to UInt, with
// a minus to Int, and with a fraction or exponent to Float.
Reader::Step Reader::number(Value* out) {
  const std::size_t start = pos_;
  bool negative = false, is_float = false;
  if (text_[pos_] == '-') {
    negative = true;
    ++pos_;
  }
  auto digits = [&] {
    const std::size_t d = pos_;
    while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ - d;
  };
  if (at_end()) return error("EOF while parsing a value", pos_);
  if (text_[pos_] == '0') {
    ++pos_;
    // A zero may not lead other digits, so "012" is refused at its second character.
    if (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') return error("invalid number", pos_ + 1);
  } else if (digits() == 0) {
    return error("invalid number", pos_ + 1);
  }
  if (!at_end() && text_[pos_] == '.') {
    ++pos_;
    is_float = true;
    if (digits() == 0) return error(at_end() ? "EOF while parsing a value" : "invalid number", pos_ + 1);
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    is_float = true;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (digits() == 0) return error(at_end() ? "EOF while parsing a value" : "invalid number", pos_ + 1);
  }
  const std::string_view lexeme = text_.substr(start, pos_ - start);
  // When just checking, the result goes into this spare value, so range errors still show in the
  // first pass or in a skip.
  Value scalar;
  Value& v = out ? *out : scalar;
  if (!is_float) {
    if (!negative) {
      uint64_t u;
      // An integer too large for 64 bits is not an error; it falls through and is read as a
      // double. 18446744073709551616, one past the largest uint64_t, becomes a Float.
      if (std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), u).ec == std::errc{}) {
        v.set(Value::Kind::UInt, offset());
        v.store(u);
        return {};
      }
    } else {
      int64_t i;
      if (std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), i).ec == std::errc{}) {
        v.set(Value::Kind::Int, offset());
        v.store(i);
        return {};
      }
    }
  }
  double d = 0;
  const auto parsed = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), d);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is out of range.
    bool huge = false;
    const auto e = lexeme.find_first_of("eE");
    if (e == std::string_view::npos) huge = true;
    else huge = lexeme[e + 1] != '-';
    if (huge) return error("number out of range", pos_);
    d = negative ? -0.0 : 0.0;
  } else if (parsed.ec != std::errc{} || !std::isfinite(d)) {
    return error("number out of range", pos_);
  }
  v.set(Value::Kind::Float, offset());
  v.store(d);
  return {};
}

Reader::Step Reader::hex4(uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return error("EOF while parsing a string", pos_);
    // The position moves before the digit is judged, so an error offset already includes the bad
    // character.
    const char c = text_[pos_++];
    out <<= 4;
    if (c >= '0' && c <= '9') out |= c - '0';
    else if (c >= 'a' && c <= 'f') out |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') out |= c - 'A' + 10;
    else return error("invalid escape", pos_);
  }
  return {};
}

// Parses a string starting at the opening quote; leaves pos_ after the closing quote.
template <class Sink>
Reader::Step Reader::string(Sink& out) {
  ++pos_;
  for (;;) {
    // Ordinary characters are handed on as one run up to the next quote, backslash or control
    // character, not byte by byte.
    const std::size_t run = pos_;
    while (!at_end()) {
      // Unsigned, so that bytes from 0x80 up are not taken for control characters. They are passed
      // on without a check that they form valid UTF-8.
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    out.append(text_.substr(run, pos_ - run));
    if (at_end()) return error("EOF while parsing a string", pos_);
    const char c = text_[pos_++];
    if (c == '"') return {};
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string", pos_);
    if (at_end()) return error("EOF while parsing a string", pos_);
    const char e = text_[pos_++];
    switch (e) {
      case '"': out.append("\""); break;
      case '\\': out.append("\\"); break;
      case '/': out.append("/"); break;
      case 'b': out.append("\b"); break;
      case 'f': out.append("\f"); break;
      case 'n': out.append("\n"); break;
      case 'r': out.append("\r"); break;
      case 't': out.append("\t"); break;
      case 'u': {
        uint32_t cp;
        if (auto r = hex4(cp); !r) return r;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return error("lone leading surrogate in hex escape", pos_);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
            return error("unexpected end of hex escape", std::min(pos_ + 1, text_.size()));
          }
          pos_ += 2;
          uint32_t low;
          if (auto r = hex4(low); !r) return r;
          if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape", pos_);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_code_point(out, cp);
        break;
      }
      default: return error("invalid escape", pos_);
    }
  }
}

// After an element of a list or object: whether another follows (false: `close` is consumed).
Reader::Step Reader::after_element(char close, std::string_view container, bool& more) {
  skip_space();
  if (at_end()) return error(fmt::format("EOF while parsing {}", container), pos_);
  const char c = text_[pos_];
  if (c == close) {
    ++pos_;
    more = false;
    return {};
  }
  if (c != ',') return error(fmt::format("expected `,` or `{}`", close), pos_ + 1);
  ++pos_;
  skip_space();
  // Looking past the comma gives "[1,]" its own message; otherwise the bracket would be reported
  // as a wrong value.
  if (!at_end() && text_[pos_] == close) return error("trailing comma", pos_ + 1);
  more = true;
  return {};
}

Reader::Step Reader::after_item(bool& more) { return after_element(']', "a list", more); }
Reader::Step Reader::after_member(bool& more) { return after_element('}', "an object", more); }

// A member's key and its colon: the key built into `into`, or decoded into `text`, or checked.
Reader::Step Reader::key_and_colon(Member* into, std::string* text) {
  if (at_end()) return error("EOF while parsing an object", pos_);
  if (text_[pos_] != '"') return error("key must be a string", pos_ + 1);
  if (text) {
    text->clear();
    StringSink decoded{*text};
    if (auto r = string(decoded); !r) return r;
  } else if (auto r = string_value(into ? &into->key_value : nullptr); !r) {
    return r;
  }
  // Taken before white space is skipped, so a duplicate field is reported right behind the key's
  // closing quote.
  key_end_ = offset();
  skip_space();
  if (at_end()) return error("EOF while parsing an object", pos_);
  if (text_[pos_] != ':') return error("expected `:`", pos_ + 1);
  ++pos_;
  skip_space();
  return {};
}

// Building: the container's block as planned. Planning: a count to fill in when it closes.
template <class Item>
Item* Reader::open_container(Value* out, Value::Kind kind, uint32_t begin, std::size_t& planned) {
  if (out) {
    out->set(kind, 0);
    // Counts are used up in the order containers open, the order in which planning added them. For
    // [[1],[]] the list is 2, 1, 0: the outer one first, then the inner two.
    const uint32_t count = plan_->counts[plan_->next++];
    return Tree::block<Item>(*out, bump_, count, begin, sizeof(Item) / 4);
  }
  if (plan_) {
    // The slot is claimed on opening, before any inner container adds its own, and the index is
    // kept so that closing can fill it in.
    planned = plan_->counts.size();
    plan_->counts.push_back(0);
  }
  return nullptr;
}

void Reader::close_container(Value* out, std::size_t planned, uint32_t count, uint32_t words_per_item) {
  if (out) {
    // The end offset is known just now; opening had put 0 in its place.
    out->set(out->kind(), offset());
  } else if (plan_) {
    plan_->counts[planned] = count;
    // Must match what Tree::block takes for the same count, or building would run past the planned
    // block.
    if (count > 0) plan_->words += 1 + uint64_t{words_per_item} * count;
  }
}

Reader::Step Reader::array(Value* out, int depth) {
  if (auto r = check_depth(depth); !r) return r;
  const uint32_t begin = static_cast<uint32_t>(++pos_);
  std::size_t planned = 0;
  Value* items = open_container<Value>(out, Value::Kind::Array, begin, planned);
  uint32_t count = 0;
  skip_space();
  // At the end of the text the loop is still entered, so parse reports the missing value.
  bool more = at_end() || text_[pos_] != ']';
  if (!more) ++pos_;
  while (more) {
    // `items` is null while checking, and the inner value is then checked without a node as well.
    if (auto r = parse(items ? items + count : nullptr, depth + 1); !r) return r;
    ++count;
    if (auto r = after_item(more); !r) return r;
  }
  close_container(out, planned, count, kItemWords);
  return {};
}

Reader::Step Reader::object(Value* out, int depth) {
  if (auto r = check_depth(depth); !r) return r;
  const uint32_t begin = static_cast<uint32_t>(++pos_);
  std::size_t planned = 0;
  Member* members = open_container<Member>(out, Value::Kind::Object, begin, planned);
  uint32_t count = 0;
  skip_space();
  bool more = at_end() || text_[pos_] != '}';
  if (!more) ++pos_;
  while (more) {
    // A null member makes both the key and the value below be checked without being stored.
    Member* m = members ? members + count : nullptr;
    if (auto r = key_and_colon(m); !r) return r;
    if (auto r = parse(m ? &m->value : nullptr, depth + 1); !r) return r;
    ++count;
    if (auto r = after_member(more); !r) return r;
  }
  close_container(out, planned, count, kMemberWords);
  return {};
}

Value::Value(const Value& other) { copy_from(other); }

// A node inside a document has its items and texts beside it, so it is copied, not taken.
Value::Value(Value&& other) noexcept {
  if (other.head_ != kOwner && other.uses_block()) {
    copy_from(other);
    return;
  }
  // The source is left zeroed, so its destructor does not free the block that now belongs here.
  head_ = std::exchange(other.head_, 0);
  payload_[0] = std::exchange(other.payload_[0], 0);
  payload_[1] = std::exchange(other.payload_[1], 0);
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The copy is made before the old block is freed, so the source may lie inside this value's
    // own tree, as in v = v.items()[0].
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    release();
    new (this) Value(std::move(other));
  }
  return *this;
}

Value::~Value() { release(); }

void Value::release() noexcept {
  // Just the owner frees the block. The nodes inside own nothing, so their destructors need not
  // run.
  if (head_ == kOwner) delete[] owned_block();
  head_ = 0;
  payload_[0] = payload_[1] = 0;
}

void Value::copy_from(const Value& other) {
  if (other.head_ == kOwner) {
    const uint32_t* from = other.owned_block();
    auto* block = new uint32_t[from[0]];
    // Distances inside the block are relative to their nodes, so the copied words are valid at the
    // new address as they are.
    std::memcpy(block, from, std::size_t{from[0]} * 4);
    head_ = kOwner;
    std::memcpy(payload_, &block, sizeof block);
    return;
  }
  Tree::copy(other, *this);
}

// Asks about a node, not an owner, whose payload holds pointer bytes instead of a count; the move
// constructor therefore tests for the owner first.
bool Value::uses_block() const {
  const Kind k = kind();
  return (k == Kind::String || k == Kind::Array || k == Kind::Object) && payload_[0] > 0;
}

// Leads from an owner to the root node in its block; the accessors below start here, so they treat
// both kinds of value alike.
const Value& Value::node() const {
  if (head_ != kOwner) return *this;
  return Tree::root(owned_block());
}

// Valid for non-empty texts and containers; in an empty container this slot is the begin offset,
// not a distance.
const uint32_t* Value::at_offset() const { return reinterpret_cast<const uint32_t*>(this) + payload_[1]; }

uint32_t* Value::owned_block() const {
  uint32_t* block;
  std::memcpy(&block, payload_, sizeof block);
  return block;
}

template <class T>
T Value::load() const {
  T value;
  // Copied bytewise, since the payload words are aligned to 4 bytes while the numbers read here
  // take 8.
  std::memcpy(&value, payload_, sizeof value);
  return value;
}

template <class T>
void Value::store(T value) {
  std::memcpy(payload_, &value, sizeof value);
}

bool Value::boolean() const {
  const Value& n = node();
  return n.kind() == Kind::Bool && n.payload_[0] != 0;
}

uint64_t Value::uint() const {
  const Value& n = node();
  // Another kind gives 0, even an Int, so callers check kind() when 0 must be told from a
  // mismatch.
  return n.kind() == Kind::UInt ? n.load<uint64_t>() : 0;
}

int64_t Value::sint() const {
  const Value& n = node();
  return n.kind() == Kind::Int ? n.load<int64_t>() : 0;
}

double Value::number() const {
  const Value& n = node();
  switch (n.kind()) {
    // Integers are converted too; above 2^53 the nearest double may differ from the exact number.
    case Kind::UInt: return static_cast<double>(n.load<uint64_t>());
    case Kind::Int: return static_cast<double>(n.load<int64_t>());
    case Kind::Float: return n.load<double>();
    default: return 0;
  }
}

std::string_view Value::string() const {
  const Value& n = node();
  if (n.kind() != Kind::String || n.payload_[0] == 0) return {};
  // The view looks into the document's block and is good for as long as that block lives.
  return {reinterpret_cast<const char*>(n.at_offset()), n.payload_[0]};
}

std::span<const Value> Value::items() const {
  const Value& n = node();
  if (n.kind() != Kind::Array || n.payload_[0] == 0) return {};
  // The first word of the block is the begin offset, so the items start one word later.
  return {std::launder(reinterpret_cast<const Value*>(n.at_offset() + 1)), n.payload_[0]};
}

std::span<const Member> Value::members() const {
  const Value& n = node();
  if (n.kind() != Kind::Object || n.payload_[0] == 0) return {};
  return {std::launder(reinterpret_cast<const Member*>(n.at_offset() + 1)), n.payload_[0]};
}

uint32_t Value::begin_offset() const {
  const Value& n = node();
  if (n.kind() != Kind::Array && n.kind() != Kind::Object) return n.end_offset();
  return n.payload_[0] == 0 ? n.payload_[1] : n.at_offset()[0];
}

// A linear search: of repeated keys the first one wins. A value that is not an object has no
// members here and gives null.
const Value* Value::find(std::string_view key) const {
  for (const auto& m : members()) {
    if (m.key() == key) return &m.value;
  }
  return nullptr;
}

std::expected<Value, Error> parse_value(std::string_view text) {
  Reader reader(text);
  Value v;
  if (auto r = reader.start(); !r) return std::unexpected(r.error());
  if (auto r = reader.value(v); !r) return std::unexpected(r.error());
  if (auto r = reader.finish(); !r) return std::unexpected(r.error());
  return v;
}

// Checks a whole text as parse_value does, with the same errors, but builds no tree.
std::expected<void, Error> check_syntax(std::string_view text) {
  Reader reader(text);
  if (auto r = reader.start(); !r) return r;
  if (auto r = reader.skip(); !r) return r;
  return reader.finish();
}

std::string position_suffix(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return fmt::format(" at line {} column {}", line, offset - line_start);
}

Result<Value> parse(std::string_view text) {
  auto v = parse_value(text);
  if (!v) return fail(v.error().message + position_suffix(text, v.error().offset));
  return std::move(*v);
}

}  // namespace pw::json
