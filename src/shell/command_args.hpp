// The argument object of one command and the decoding of its keys, one at a time in the
// command's order. A key's error names the key and the command:
//   invalid args `pageIndex` for command `get_page_image`: invalid value: integer `-1`, expected u64
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_record.hpp"
#include "core/result.hpp"
#include "pipeline/vision_fix.hpp"

namespace pw::shell {

// The crop rectangle of the vision fix, in source-image pixels, as an object or a 4-array.
using SelectionBbox = pw::SelectionBbox;

class CommandArgs {
 public:
  // `args` is the invocation's argument object; anything else decodes as an empty object.
  CommandArgs(std::string_view command, json::Value args) : command_(command), args_(std::move(args)) {}

  // The value of `key` read as T. Missing is an error unless T is optional; null is absent
  // for an optional T and a type error otherwise.
  template <class T>
  Result<T> get(std::string_view key) const {
    const json::Value* value = args_.is_object() ? args_.find(key) : nullptr;
    if (value == nullptr) {
      if constexpr (json::is_optional_v<T>) return T{};
      else return key_error(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    }
    auto decoded = json::Codec<T>::read(*value);
    if (!decoded) return key_error(key, decoded.error().message);
    return std::move(*decoded);
  }

  std::string_view command() const { return command_; }

 private:
  std::unexpected<std::string> key_error(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  json::Value args_;
};

}  // namespace pw::shell
