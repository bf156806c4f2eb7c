// The strict JSON record reader and the writers, declared once per record:
//
//   template <> struct json::Record<MangaPage> {
//     static constexpr std::string_view name = "MangaPage";
//     static constexpr auto fields = std::tuple{
//         json::field("index", &MangaPage::index), ...};
//   };
//
// A record held inside another is laid into it with `json::flatten` (see `json::fields`).
//
// Reading: straight from the text into records, lists and optionals (other values are built
// whole, then decoded), exact keys, unknown keys skipped, "duplicate field `x`", "missing
// field `x`", "invalid type: {found}, expected {expected}", "unknown variant `x`, expected one
// of `a`, `b`", "invalid length N, expected ...", each followed by " at line L column C".
// Writing: every field in declared order, compact or pretty (two spaces), invalid UTF-8 as U+FFFD.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_value.hpp"
#include "core/result.hpp"

namespace pw::json {

using Json = nlohmann::ordered_json;

template <class T>
using Decoded = std::expected<T, Error>;

// How a found value is named in a type error: "null", "boolean `true`", "integer `5`",
// "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string unexpected_text(const Value& v);
std::unexpected<Error> invalid_type(const Value& v, std::string_view expected);
std::unexpected<Error> invalid_value(const Value& v, std::string_view expected);
std::unexpected<Error> invalid_length(std::size_t length, std::string_view expected, std::size_t offset);
std::unexpected<Error> missing_field(std::string_view key, std::size_t offset);
std::unexpected<Error> duplicate_field(std::string_view key, std::size_t offset);
std::unexpected<Error> unknown_variant(std::string_view found, const std::string_view* names, std::size_t count,
                                       std::size_t offset);

// Compact: no white space. Pretty: two spaces a level, ": ", "[]" for an empty list, no final
// line break. Invalid UTF-8 in strings is written as U+FFFD; neither throws.
std::string dump_compact(const Json& value);
std::string dump_pretty(const Json& value);

// Text for a JSON string: invalid UTF-8 replaced.
Json text_json(std::string_view text);

template <class T, class Enable = void>
struct Codec;

// The next value of a reader decoded as T: straight from the text where T's codec reads a
// reader (records, lists, optionals), else built whole and decoded as a parsed value is.
template <class T>
Decoded<T> read_next(Reader& in);

template <class T>
Decoded<T> read_built(Reader& in) {
  Value v;
  if (auto built = in.value(v); !built) return std::unexpected(std::move(built.error()));
  return Codec<T>::read(v);
}

// ---- scalars ----

template <>
struct Codec<std::string> {
  static std::string expecting() { return "a string"; }
  static Decoded<std::string> read(const Value& v) {
    if (v.kind() != Value::Kind::String) return invalid_type(v, expecting());
    return std::string(v.string());
  }
  static Json write(const std::string& s) { return text_json(s); }
};

template <>
struct Codec<uint64_t> {
  static std::string expecting() { return "u64"; }
  static Decoded<uint64_t> read(const Value& v) {
    if (v.kind() == Value::Kind::UInt) return v.uint();
    if (v.kind() == Value::Kind::Int) return invalid_value(v, expecting());
    return invalid_type(v, expecting());
  }
  static Json write(uint64_t n) { return n; }
};

template <>
struct Codec<int64_t> {
  static std::string expecting() { return "i64"; }
  static Decoded<int64_t> read(const Value& v) {
    if (v.kind() == Value::Kind::Int) return v.sint();
    if (v.kind() == Value::Kind::UInt) {
      if (v.uint() > static_cast<uint64_t>(INT64_MAX)) return invalid_value(v, expecting());
      return static_cast<int64_t>(v.uint());
    }
    return invalid_type(v, expecting());
  }
  static Json write(int64_t n) { return n; }
};

template <>
struct Codec<double> {
  static std::string expecting() { return "f64"; }
  static Decoded<double> read(const Value& v) {
    if (!v.is_number()) return invalid_type(v, expecting());
    return v.number();
  }
  static Json write(double d) { return d; }
};

template <>
struct Codec<bool> {
  static std::string expecting() { return "a boolean"; }
  static Decoded<bool> read(const Value& v) {
    if (v.kind() != Value::Kind::Bool) return invalid_type(v, expecting());
    return v.boolean();
  }
  static Json write(bool b) { return b; }
};

// Any JSON value, kept as it is.
template <>
struct Codec<Value> {
  static std::string expecting() { return "any valid JSON value"; }
  static Decoded<Value> read(const Value& v) { return v; }
  static Json write(const Value& v);
};

template <class T>
struct Codec<std::optional<T>> {
  static std::string expecting() { return Codec<T>::expecting(); }
  static Decoded<std::optional<T>> read(const Value& v) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = Codec<T>::read(v);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return std::optional<T>(std::move(*inner));
  }
  static Decoded<std::optional<T>> read(Reader& in) {
    auto next = in.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == 'n') return read_built<std::optional<T>>(in);
    auto inner = read_next<T>(in);
    if (!inner) return std::unexpected(std::move(inner.error()));
    return std::optional<T>(std::move(*inner));
  }
  static Json write(const std::optional<T>& o) { return o ? Codec<T>::write(*o) : Json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
  static constexpr std::size_t kMaxReservedPerTextByte = 3;

  static std::string expecting() { return "a sequence"; }
  static Decoded<std::vector<T>> read(const Value& v) {
    if (!v.is_array()) return invalid_type(v, expecting());
    std::vector<T> out;
    out.reserve(v.items().size());
    for (const auto& item : v.items()) {
      auto element = Codec<T>::read(item);
      if (!element) return std::unexpected(std::move(element.error()));
      out.push_back(std::move(*element));
    }
    return out;
  }
  // The items straight from the text into a list made for their number, counted first, when
  // it takes at most `kMaxReservedPerTextByte` times their text (records of few characters
  // each could otherwise reserve far more than the text; those grow as they are read).
  static Decoded<std::vector<T>> read(Reader& in) {
    auto next = in.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != '[') return read_built<std::vector<T>>(in);
    auto extent = in.measure_array();
    if (!extent) return std::unexpected(std::move(extent.error()));
    std::vector<T> out;
    if (extent->items * sizeof(T) <= extent->bytes * kMaxReservedPerTextByte) out.reserve(extent->items);
    if (auto entered = in.enter(); !entered) return std::unexpected(std::move(entered.error()));
    for (bool first = true;; first = false) {
      auto more = in.next_item(first);
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) return out;
      auto element = read_next<T>(in);
      if (!element) return std::unexpected(std::move(element.error()));
      out.push_back(std::move(*element));
    }
  }
  static Json write(const std::vector<T>& list) {
    Json out = Json::array();
    for (const auto& item : list) out.push_back(Codec<T>::write(item));
    return out;
  }
};

// A JSON object of texts, in key order; a repeated key keeps the last value.
template <>
struct Codec<std::map<std::string, std::string>> {
  static std::string expecting() { return "a map"; }
  static Decoded<std::map<std::string, std::string>> read(const Value& v);
  static Json write(const std::map<std::string, std::string>& map);
};

// ---- enums: specialise EnumNames<E> with `static constexpr std::array names` ----

template <class E>
struct EnumNames;

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr auto& names = EnumNames<E>::names;
  static std::string expecting() { return "variant identifier"; }
  static Decoded<E> read(const Value& v) {
    if (!v.is_string()) return invalid_type(v, expecting());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == v.string()) return static_cast<E>(i);
    }
    return unknown_variant(v.string(), names.data(), names.size(), v.end_offset());
  }
  static Json write(E e) { return std::string(names[static_cast<std::size_t>(e)]); }
};

template <class E>
std::string_view enum_name(E e) {
  return EnumNames<E>::names[static_cast<std::size_t>(e)];
}

// ---- records ----

enum FieldFlags : unsigned {
  kRequired = 0,
  kDefaulted = 1,  // absent: the record's default value (null is still a type error)
  kOmitNone = 2,   // an empty optional is left out when written, not written as null
};

template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
  unsigned flags = kRequired;

  template <class R>
  constexpr auto& of(R& record) const {
    return record.*member;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member, unsigned flags = kRequired) {
  return Field<T, M>{key, member, flags};
}

// A field of a record held in a member of the outer record (see `flatten`).
template <class T, class Inner, class M>
struct NestedField {
  std::string_view key;
  Inner T::*outer;
  M Inner::*member;
  unsigned flags = kRequired;

  template <class R>
  constexpr auto& of(R& record) const {
    return (record.*outer).*member;
  }
};

template <class T>
struct Record;

template <class T>
concept IsRecord = requires {
  Record<T>::fields;
  Record<T>::name;
};

// The fields of the record in `outer`, laid into the outer record under their own keys and
// in their own order, as if declared there; `flags` are added to each.
template <class T, IsRecord Inner>
constexpr auto flatten(Inner T::*outer, unsigned flags = kRequired) {
  const auto nested = [&]<class M>(const Field<Inner, M>& f) {
    return NestedField<T, Inner, M>{f.key, outer, f.member, f.flags | flags};
  };
  return std::apply([&](const auto&... f) { return std::tuple{nested(f)...}; }, Record<Inner>::fields);
}

// A record's field list from single fields and `flatten` groups, in order.
template <class... Parts>
constexpr auto fields(const Parts&... parts) {
  const auto as_tuple = []<class P>(const P& part) {
    if constexpr (requires { std::tuple_size<P>::value; }) return part;
    else return std::tuple{part};
  };
  return std::tuple_cat(as_tuple(parts)...);
}

template <class T>
concept HasArrayForm = IsRecord<T> && requires {
  Record<T>::array_form;
} && Record<T>::array_form;

template <class M>
constexpr bool is_optional_v = false;
template <class M>
constexpr bool is_optional_v<std::optional<M>> = true;

template <IsRecord T>
struct Codec<T> {
  static constexpr auto& fields = Record<T>::fields;
  static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;

  static std::string expecting() { return "struct " + std::string(Record<T>::name); }

  static Decoded<T> read(const Value& v) {
    if (v.is_object()) return read_object(v);
    if constexpr (HasArrayForm<T>) {
      if (v.is_array()) return read_array(v);
    }
    return invalid_type(v, expecting());
  }

  // Objects field by field from the text; any other value (the array form) built whole first.
  static Decoded<T> read(Reader& in) {
    auto next = in.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == '{') return read_object(in);
    return read_built<T>(in);
  }

  static Json write(const T& record) {
    Json out = Json::object();
    std::apply([&](const auto&... f) { (write_field(out, record, f), ...); }, fields);
    return out;
  }

 private:
  template <class F>
  static void write_field(Json& out, const T& record, const F& f) {
    const auto& value = f.of(record);
    using M = std::remove_cvref_t<decltype(value)>;
    if constexpr (is_optional_v<M>) {
      if ((f.flags & kOmitNone) && !value) return;
    }
    out[std::string(f.key)] = Codec<M>::write(value);
  }

  using Seen = std::array<bool, count>;

  static Decoded<T> read_object(const Value& v) {
    T record{};
    Seen seen{};
    for (const auto& member : v.members()) {
      const auto decode = [&]<class M>(std::type_identity<M>) { return Codec<M>::read(member.value); };
      const auto skip = [] { return std::optional<Error>{}; };
      if (auto failure = read_member(record, seen, member.key(), member.key_end(), decode, skip)) {
        return std::unexpected(std::move(*failure));
      }
    }
    return all_present(std::move(record), seen, v.end_offset());
  }

  static Decoded<T> read_object(Reader& in) {
    T record{};
    Seen seen{};
    if (auto entered = in.enter(); !entered) return std::unexpected(std::move(entered.error()));
    for (bool first = true;; first = false) {
      auto key = in.next_key(first);
      if (!key) return std::unexpected(std::move(key.error()));
      if (!*key) break;
      const auto decode = [&]<class M>(std::type_identity<M>) { return read_next<M>(in); };
      const auto skip = [&] {
        auto skipped = in.skip();
        return skipped ? std::optional<Error>{} : std::optional<Error>{std::move(skipped.error())};
      };
      if (auto failure = read_member(record, seen, **key, in.key_end(), decode, skip)) {
        return std::unexpected(std::move(*failure));
      }
    }
    return all_present(std::move(record), seen, in.offset());
  }

  // One member: the field of `key` read with `decode` (given the field's type), any other key
  // handed to `skip`.
  template <class Decode, class Skip>
  static std::optional<Error> read_member(T& record, Seen& seen, std::string_view key, std::size_t key_end,
                                          const Decode& decode, const Skip& skip) {
    std::optional<Error> failure;
    bool known = false;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... f) { (read_field(record, seen, key, key_end, f, index++, decode, known, failure), ...); },
        fields);
    if (!known) return skip();
    return failure;
  }

  template <class F, class Decode>
  static void read_field(T& record, Seen& seen, std::string_view key, std::size_t key_end, const F& f,
                         std::size_t index, const Decode& decode, bool& known, std::optional<Error>& failure) {
    if (known || key != f.key) return;
    known = true;
    if (seen[index]) {
      failure = duplicate_field(f.key, key_end).error();
      return;
    }
    seen[index] = true;
    auto& target = f.of(record);
    auto value = decode(std::type_identity<std::remove_cvref_t<decltype(target)>>{});
    if (!value) {
      failure = std::move(value.error());
      return;
    }
    target = std::move(*value);
  }

  static Decoded<T> all_present(T record, const Seen& seen, std::size_t end) {
    std::optional<Error> missing;
    std::size_t index = 0;
    std::apply([&](const auto&... f) { ((check_present(seen, f, index++, end, missing)), ...); }, fields);
    if (missing) return std::unexpected(std::move(*missing));
    return record;
  }

  template <class F>
  static void check_present(const std::array<bool, count>& seen, const F& f, std::size_t index, std::size_t end,
                            std::optional<Error>& missing) {
    using M = std::remove_cvref_t<decltype(f.of(std::declval<T&>()))>;
    if (missing || seen[index] || is_optional_v<M> || (f.flags & kDefaulted)) return;
    missing = missing_field(f.key, end).error();
  }

  static Decoded<T> read_array(const Value& v) {
    const std::string expected = expecting() + " with " + std::to_string(count) + " elements";
    if (v.items().size() != count) return invalid_length(v.items().size(), expected, v.end_offset());
    T record{};
    std::optional<Error> failure;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             const Value& item = v.items()[index++];
             if (failure) return;
             using M = std::remove_cvref_t<decltype(f.of(record))>;
             auto value = Codec<M>::read(item);
             if (!value) failure = std::move(value.error());
             else f.of(record) = std::move(*value);
           }()),
           ...);
        },
        fields);
    if (failure) return std::unexpected(std::move(*failure));
    return record;
  }
};

// ---- entry points ----

// Decodes a value of a parsed text; errors carry the position in that text.
template <class T>
Result<T> decode(const Value& value, std::string_view text) {
  auto decoded = Codec<T>::read(value);
  if (!decoded) return fail(decoded.error().message + position_suffix(text, decoded.error().offset));
  return std::move(*decoded);
}

template <class T>
Decoded<T> read_next(Reader& in) {
  if constexpr (requires { Codec<T>::read(in); }) return Codec<T>::read(in);
  else return read_built<T>(in);
}

// Parses a whole text as one T, decoding as it reads. A syntax error anywhere in the text
// comes before a decoding error, as when the whole text is parsed first.
template <class T>
Result<T> read(std::string_view text) {
  Reader in(text);
  auto decoded = [&]() -> Decoded<T> {
    if (auto started = in.start(); !started) return std::unexpected(std::move(started.error()));
    auto value = read_next<T>(in);
    if (!value) return value;
    if (auto finished = in.finish(); !finished) return std::unexpected(std::move(finished.error()));
    return value;
  }();
  if (decoded) return std::move(*decoded);
  auto syntax = check_syntax(text);
  const Error& error = syntax ? decoded.error() : syntax.error();
  return fail(error.message + position_suffix(text, error.offset));
}

template <class T>
Json to_json(const T& value) {
  return Codec<T>::write(value);
}

template <class T>
std::string to_compact(const T& value) {
  return dump_compact(Codec<T>::write(value));
}

template <class T>
std::string to_pretty(const T& value) {
  return dump_pretty(Codec<T>::write(value));
}

}  // namespace pw::json
