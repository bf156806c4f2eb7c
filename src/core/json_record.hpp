// The strict JSON record reader and the writers, declared once per record:
//
//   template <> struct json::Record<MangaPage> {
//     static constexpr std::string_view name = "MangaPage";
//     static constexpr auto fields = std::tuple{
//         json::field("index", &MangaPage::index), ...};
//   };
//
// Reading: exact keys, unknown keys skipped, "duplicate field `x`", "missing field `x`",
// "invalid type: {found}, expected {expected}", "unknown variant `x`, expected one of `a`, `b`",
// "invalid length N, expected ...", each followed by " at line L column C".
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

// ---- scalars ----

template <>
struct Codec<std::string> {
  static std::string expecting() { return "a string"; }
  static Decoded<std::string> read(const Value& v) {
    if (v.kind != Value::Kind::String) return invalid_type(v, expecting());
    return std::string(v.string());
  }
  static Json write(const std::string& s) { return text_json(s); }
};

template <>
struct Codec<uint64_t> {
  static std::string expecting() { return "u64"; }
  static Decoded<uint64_t> read(const Value& v) {
    if (v.kind == Value::Kind::UInt) return v.uint();
    if (v.kind == Value::Kind::Int) return invalid_value(v, expecting());
    return invalid_type(v, expecting());
  }
  static Json write(uint64_t n) { return n; }
};

template <>
struct Codec<int64_t> {
  static std::string expecting() { return "i64"; }
  static Decoded<int64_t> read(const Value& v) {
    if (v.kind == Value::Kind::Int) return v.sint();
    if (v.kind == Value::Kind::UInt) {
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
    if (v.kind != Value::Kind::Bool) return invalid_type(v, expecting());
    return v.boolean;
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
  static Json write(const std::optional<T>& o) { return o ? Codec<T>::write(*o) : Json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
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
    return unknown_variant(v.string(), names.data(), names.size(), v.end);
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
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member, unsigned flags = kRequired) {
  return Field<T, M>{key, member, flags};
}

template <class T>
struct Record;

template <class T>
concept IsRecord = requires { Record<T>::fields; Record<T>::name; };

template <class T>
concept HasArrayForm = IsRecord<T> && requires { Record<T>::array_form; } && Record<T>::array_form;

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

  static Json write(const T& record) {
    Json out = Json::object();
    std::apply([&](const auto&... f) { (write_field(out, record, f), ...); }, fields);
    return out;
  }

 private:
  template <class F>
  static void write_field(Json& out, const T& record, const F& f) {
    const auto& value = record.*(f.member);
    using M = std::remove_cvref_t<decltype(value)>;
    if constexpr (is_optional_v<M>) {
      if ((f.flags & kOmitNone) && !value) return;
    }
    out[std::string(f.key)] = Codec<M>::write(value);
  }

  static Decoded<T> read_object(const Value& v) {
    T record{};
    std::array<bool, count> seen{};
    for (const auto& member : v.members()) {
      std::optional<Error> failure;
      std::size_t index = 0;
      std::apply([&](const auto&... f) { ((read_member(record, seen, member, f, index++, failure)), ...); }, fields);
      if (failure) return std::unexpected(std::move(*failure));
    }
    std::optional<Error> missing;
    std::size_t index = 0;
    std::apply([&](const auto&... f) { ((check_present(seen, f, index++, v.end, missing)), ...); }, fields);
    if (missing) return std::unexpected(std::move(*missing));
    return record;
  }

  template <class F>
  static void read_member(T& record, std::array<bool, count>& seen, const Member& member, const F& f,
                          std::size_t index, std::optional<Error>& failure) {
    if (failure || member.key() != f.key) return;
    if (seen[index]) {
      failure = duplicate_field(f.key, member.key_end()).error();
      return;
    }
    seen[index] = true;
    using M = std::remove_cvref_t<decltype(record.*(f.member))>;
    auto value = Codec<M>::read(member.value);
    if (!value) {
      failure = std::move(value.error());
      return;
    }
    record.*(f.member) = std::move(*value);
  }

  template <class F>
  static void check_present(const std::array<bool, count>& seen, const F& f, std::size_t index, std::size_t end,
                            std::optional<Error>& missing) {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*(f.member))>;
    if (missing || seen[index] || is_optional_v<M> || (f.flags & kDefaulted)) return;
    missing = missing_field(f.key, end).error();
  }

  static Decoded<T> read_array(const Value& v) {
    const std::string expected = expecting() + " with " + std::to_string(count) + " elements";
    if (v.items().size() != count) return invalid_length(v.items().size(), expected, v.end);
    T record{};
    std::optional<Error> failure;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... f) {
          ((
               [&] {
                 const Value& item = v.items()[index++];
                 if (failure) return;
                 using M = std::remove_cvref_t<decltype(record.*(f.member))>;
                 auto value = Codec<M>::read(item);
                 if (!value) failure = std::move(value.error());
                 else record.*(f.member) = std::move(*value);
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

// Parses a whole text as one T.
template <class T>
Result<T> read(std::string_view text) {
  auto value = parse_value(text);
  if (!value) return fail(value.error().message + position_suffix(text, value.error().offset));
  return decode<T>(*value, text);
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
