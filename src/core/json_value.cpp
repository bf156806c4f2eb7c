#include "core/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"

namespace pw::json {

// Fills values in place; the parser's only way to set what a value holds.
struct ValueBuilder {
  static void set_uint(Value& v, uint64_t n) {
    v.kind = Value::Kind::UInt;
    v.payload_.uint = n;
  }
  static void set_sint(Value& v, int64_t n) {
    v.kind = Value::Kind::Int;
    v.payload_.sint = n;
  }
  static void set_real(Value& v, double d) {
    v.kind = Value::Kind::Float;
    v.payload_.real = d;
  }
  static void set_string(Value& v, std::string_view text) {
    v.release();
    v.kind = Value::Kind::String;
    v.count_ = static_cast<uint32_t>(text.size());
    char* to = v.payload_.chars;
    if (text.size() > Value::kInlineChars) to = v.payload_.text = new char[text.size()];
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
  }
  // Moves the last `count` entries of the stack into a block of exactly that size.
  template <class T>
  static T* take_top(std::deque<T>& stack, std::size_t count) {
    if (count == 0) return nullptr;
    T* block = new T[count];
    const std::size_t first = stack.size() - count;
    for (std::size_t i = 0; i < count; ++i) block[i] = std::move(stack[first + i]);
    stack.resize(first);
    return block;
  }
  static void set_items(Value& v, std::deque<Value>& stack, std::size_t count) {
    v.kind = Value::Kind::Array;
    v.count_ = static_cast<uint32_t>(count);
    v.payload_.items = take_top(stack, count);
  }
  static void set_members(Value& v, std::deque<Member>& stack, std::size_t count) {
    v.kind = Value::Kind::Object;
    v.count_ = static_cast<uint32_t>(count);
    v.payload_.members = take_top(stack, count);
  }
};

namespace {

constexpr int kMaxDepth = 128;

}  // namespace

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
  if (pos_ < text_.size()) return error("trailing characters", pos_ + 1);
  return {};
}

std::expected<char, Error> Reader::peek() {
  skip_space();
  if (at_end()) return error("EOF while parsing a value", pos_);
  return text_[pos_];
}

Reader::Step Reader::value(Value& out) {
  skip_space();
  return parse(&out, depth_);
}

Reader::Step Reader::skip() {
  skip_space();
  return parse(nullptr, depth_);
}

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
  extent.bytes = pos_ - start;
  pos_ = start;
  depth_ = depth;
  if (!walked) return std::unexpected(walked.error());
  return extent;
}

std::expected<bool, Error> Reader::next_item(bool first) {
  bool more = true;
  if (first) {
    skip_space();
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
  if (auto r = key_and_colon(nullptr); !r) return std::unexpected(r.error());
  return std::optional<std::string_view>{scratch_};
}

Reader::Step Reader::check_depth(int depth) {
  if (depth >= kMaxDepth) return error("recursion limit exceeded", pos_ + 1);
  return {};
}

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
    if (text_[pos_ + i] != word[i]) return error("expected ident", pos_ + i + 1);
  }
  pos_ += word.size();
  if (out) {
    out->kind = kind;
    out->boolean = flag;
    out->begin = out->end = offset();
  }
  return {};
}

Reader::Step Reader::string_value(Value* out) {
  const uint32_t begin = offset() + 1;
  if (auto r = string(scratch_); !r) return r;
  if (out) {
    ValueBuilder::set_string(*out, scratch_);
    out->begin = begin;
    out->end = offset();
  }
  return {};
}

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
  Value scalar;
  Value& v = out ? *out : scalar;
  v.begin = v.end = offset();
  if (!is_float) {
    if (!negative) {
      uint64_t u;
      if (std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), u).ec == std::errc{}) {
        ValueBuilder::set_uint(v, u);
        return {};
      }
    } else {
      int64_t i;
      if (std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), i).ec == std::errc{}) {
        ValueBuilder::set_sint(v, i);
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
  ValueBuilder::set_real(v, d);
  return {};
}

Reader::Step Reader::hex4(uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return error("EOF while parsing a string", pos_);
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
Reader::Step Reader::string(std::string& out) {
  ++pos_;
  out.clear();
  for (;;) {
    const std::size_t run = pos_;
    while (!at_end()) {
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
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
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
        append_utf8(out, cp);
        break;
      }
      default: return error("invalid escape", pos_);
    }
  }
}

// After an item: whether another follows (false: the `]` is consumed).
Reader::Step Reader::after_item(bool& more) {
  skip_space();
  if (at_end()) return error("EOF while parsing a list", pos_);
  const char c = text_[pos_];
  if (c == ']') {
    ++pos_;
    more = false;
    return {};
  }
  if (c != ',') return error("expected `,` or `]`", pos_ + 1);
  ++pos_;
  skip_space();
  if (!at_end() && text_[pos_] == ']') return error("trailing comma", pos_ + 1);
  more = true;
  return {};
}

// After a member's value: whether another member follows (false: the `}` is consumed).
Reader::Step Reader::after_member(bool& more) {
  skip_space();
  if (at_end()) return error("EOF while parsing an object", pos_);
  const char c = text_[pos_];
  if (c == '}') {
    ++pos_;
    more = false;
    return {};
  }
  if (c != ',') return error("expected `,` or `}`", pos_ + 1);
  ++pos_;
  skip_space();
  if (!at_end() && text_[pos_] == '}') return error("trailing comma", pos_ + 1);
  more = true;
  return {};
}

// A member's key and its colon; the key into `into` when given, else into scratch_.
Reader::Step Reader::key_and_colon(Member* into) {
  if (at_end()) return error("EOF while parsing an object", pos_);
  if (text_[pos_] != '"') return error("key must be a string", pos_ + 1);
  if (auto r = into ? string_value(&into->key_value) : string(scratch_); !r) return r;
  key_end_ = offset();
  skip_space();
  if (at_end()) return error("EOF while parsing an object", pos_);
  if (text_[pos_] != ':') return error("expected `:`", pos_ + 1);
  ++pos_;
  skip_space();
  return {};
}

// Items and members wait on these stacks until their container ends, then move into a
// block of exactly their number: no container holds spare capacity.
Reader::Step Reader::array(Value* out, int depth) {
  if (auto r = check_depth(depth); !r) return r;
  const uint32_t begin = static_cast<uint32_t>(++pos_);
  const std::size_t first = items_.size();
  skip_space();
  bool more = at_end() || text_[pos_] != ']';
  if (!more) ++pos_;
  while (more) {
    if (auto r = parse(out ? &items_.emplace_back() : nullptr, depth + 1); !r) return r;
    if (auto r = after_item(more); !r) return r;
  }
  if (out) {
    ValueBuilder::set_items(*out, items_, items_.size() - first);
    out->begin = begin;
    out->end = offset();
  }
  return {};
}

Reader::Step Reader::object(Value* out, int depth) {
  if (auto r = check_depth(depth); !r) return r;
  const uint32_t begin = static_cast<uint32_t>(++pos_);
  const std::size_t first = members_.size();
  skip_space();
  bool more = at_end() || text_[pos_] != '}';
  if (!more) ++pos_;
  while (more) {
    Member* m = out ? &members_.emplace_back() : nullptr;
    if (auto r = key_and_colon(m); !r) return r;
    if (auto r = parse(m ? &m->value : nullptr, depth + 1); !r) return r;
    if (auto r = after_member(more); !r) return r;
  }
  if (out) {
    ValueBuilder::set_members(*out, members_, members_.size() - first);
    out->begin = begin;
    out->end = offset();
  }
  return {};
}

Value::Value(const Value& other) { copy_from(other); }

Value::Value(Value&& other) noexcept { take(other); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    release();
    take(other);
  }
  return *this;
}

Value::~Value() { release(); }

void Value::release() noexcept {
  if (kind == Kind::String && count_ > kInlineChars) delete[] payload_.text;
  if (kind == Kind::Array) delete[] payload_.items;
  if (kind == Kind::Object) delete[] payload_.members;
  kind = Kind::Null;
  count_ = 0;
  payload_.uint = 0;
}

void Value::shallow_copy(const Value& other) noexcept {
  kind = other.kind;
  boolean = other.boolean;
  begin = other.begin;
  end = other.end;
  count_ = other.count_;
  payload_ = other.payload_;
}

void Value::take(Value& other) noexcept {
  shallow_copy(other);
  other.kind = Kind::Null;
  other.count_ = 0;
}

void Value::copy_from(const Value& other) {
  shallow_copy(other);
  if (kind == Kind::String && count_ > kInlineChars) {
    payload_.text = new char[count_];
    std::memcpy(payload_.text, other.payload_.text, count_);
  } else if (kind == Kind::Array && count_ > 0) {
    payload_.items = new Value[count_];
    std::copy(other.payload_.items, other.payload_.items + count_, payload_.items);
  } else if (kind == Kind::Object && count_ > 0) {
    payload_.members = new Member[count_];
    std::copy(other.payload_.members, other.payload_.members + count_, payload_.members);
  }
}

double Value::number() const {
  switch (kind) {
    case Kind::UInt: return static_cast<double>(payload_.uint);
    case Kind::Int: return static_cast<double>(payload_.sint);
    case Kind::Float: return payload_.real;
    default: return 0;
  }
}

std::string_view Value::string() const {
  if (kind != Kind::String) return {};
  return {count_ > kInlineChars ? payload_.text : payload_.chars, count_};
}

std::span<const Value> Value::items() const {
  if (kind != Kind::Array || count_ == 0) return {};
  return {payload_.items, count_};
}

std::span<const Member> Value::members() const {
  if (kind != Kind::Object || count_ == 0) return {};
  return {payload_.members, count_};
}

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
