/*
 * Words the decoding errors of the record codecs and turns values back into JSON. A codec that
 * rejects a value calls one of the error builders, which pair a message with a byte offset; line
 * and column are added later, where the text is at hand. Writing goes the other way: values become
 * ordered Json nodes whose texts have been made valid UTF-8, and the two dump functions turn such
 * nodes into text. No state is kept between calls.
 */
#include "core/json_record.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace pw::json {
namespace {

// A double the way a reader of the message expects it: all digits, no exponent, and a
// fraction (".0") when the value is whole.
std::string display_float(double d) {
  std::string s = fmt::format("{}", d);
  // Very large or small values come back with an exponent, such as 1e+20, so the digits are taken
  // apart and the point is moved by hand.
  const auto e = s.find('e');
  if (e != std::string::npos) {
    const int exponent = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, e);
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    int point = static_cast<int>(mantissa.find('.'));
    if (point < 0) point = static_cast<int>(mantissa.size());
    for (char c : mantissa)
      if (c != '.') digits += c;
    // For 1.5e-07 the digits are 15 and the point stands at 1, so new_point is -6 and six zeros go
    // before the digits: 0.00000015. For 1e+20 new_point is 21 and the single digit gets 20 zeros.
    int new_point = point + exponent;
    if (new_point <= 0) {
      s = "0." + std::string(static_cast<std::size_t>(-new_point), '0') + digits;
    } else if (new_point >= static_cast<int>(digits.size())) {
      s = digits + std::string(static_cast<std::size_t>(new_point) - digits.size(), '0');
    } else {
      s = digits.substr(0, static_cast<std::size_t>(new_point)) + "." +
          digits.substr(static_cast<std::size_t>(new_point));
    }
    if (negative) s = "-" + s;
  }
  // Infinity and NaN have no fraction to show, so they stay as fmt spells them.
  if (s.find('.') == std::string::npos && s.find("inf") == std::string::npos && s.find("nan") == std::string::npos) {
    s += ".0";
  }
  return s;
}

std::string quoted_debug(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out + "\"";
}

// A list or object is reported just after its opening bracket, a scalar just after its last
// character.
std::size_t error_offset(const Value& v) { return (v.is_array() || v.is_object()) ? v.begin_offset() : v.end_offset(); }

}  // namespace

std::string unexpected_text(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return fmt::format("boolean `{}`", v.boolean());
    case Value::Kind::UInt: return fmt::format("integer `{}`", v.uint());
    case Value::Kind::Int: return fmt::format("integer `{}`", v.sint());
    case Value::Kind::Float: return fmt::format("floating point `{}`", display_float(v.number()));
    case Value::Kind::String: return "string " + quoted_debug(v.string());
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "value";
}

std::unexpected<Error> invalid_type(const Value& v, std::string_view expected) {
  return std::unexpected(
      Error{fmt::format("invalid type: {}, expected {}", unexpected_text(v), expected), error_offset(v)});
}

// The integer codecs use this for an integer outside the target's range, such as -1 read as u64; a
// value of an unfitting kind goes to invalid_type.
std::unexpected<Error> invalid_value(const Value& v, std::string_view expected) {
  return std::unexpected(
      Error{fmt::format("invalid value: {}, expected {}", unexpected_text(v), expected), error_offset(v)});
}

std::unexpected<Error> invalid_length(std::size_t length, std::string_view expected, std::size_t offset) {
  return std::unexpected(Error{fmt::format("invalid length {}, expected {}", length, expected), offset});
}

std::unexpected<Error> missing_field(std::string_view key, std::size_t offset) {
  return std::unexpected(Error{fmt::format("missing field `{}`", key), offset});
}

std::unexpected<Error> duplicate_field(std::string_view key, std::size_t offset) {
  return std::unexpected(Error{fmt::format("duplicate field `{}`", key), offset});
}

std::unexpected<Error> unknown_variant(std::string_view found, const std::string_view* names, std::size_t count,
                                       std::size_t offset) {
  std::string expected;
  if (count == 0) {
    expected = "no variants";
  } else if (count == 1) {
    expected = fmt::format("`{}`", names[0]);
  } else if (count == 2) {
    expected = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < count; ++i) expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
  }
  return std::unexpected(Error{fmt::format("unknown variant `{}`, expected {}", found, expected), offset});
}

Json text_json(std::string_view text) { return Json(lossy_utf8(text)); }

std::string dump_compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dump_pretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

Json Codec<Value>::write(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool: return v.boolean();
    case Value::Kind::UInt: return v.uint();
    case Value::Kind::Int: return v.sint();
    case Value::Kind::Float: return v.number();
    case Value::Kind::String: return text_json(v.string());
    case Value::Kind::Array: {
      Json out = Json::array();
      for (const auto& item : v.items()) out.push_back(write(item));
      return out;
    }
    case Value::Kind::Object: {
      Json out = Json::object();
      // Assigning by key lets a repeated key keep its first place in the output but take its last
      // value.
      for (const auto& m : v.members()) out[lossy_utf8(m.key())] = write(m.value);
      return out;
    }
  }
  return nullptr;
}

Decoded<std::map<std::string, std::string>> Codec<std::map<std::string, std::string>>::read(const Value& v) {
  if (!v.is_object()) return invalid_type(v, expecting());
  std::map<std::string, std::string> out;
  for (const auto& m : v.members()) {
    // A null or a number as a member's value fails the whole map; nothing is converted to text.
    auto text = Codec<std::string>::read(m.value);
    if (!text) return std::unexpected(std::move(text.error()));
    out[std::string(m.key())] = std::move(*text);
  }
  return out;
}

Json Codec<std::map<std::string, std::string>>::write(const std::map<std::string, std::string>& map) {
  Json out = Json::object();
  for (const auto& [k, v] : map) out[lossy_utf8(k)] = text_json(v);
  return out;
}

}  // namespace pw::json
