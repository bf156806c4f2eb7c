// Errors as values: every operation returns its value or one human-readable error text.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace pw {

template <class T>
using Result = std::expected<T, std::string>;

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

}  // namespace pw

// Evaluates a Result expression; on error returns the error text unchanged from the
// enclosing function, otherwise yields the value:  auto text = TRY(read_text_file(p));
#define TRY(expr)                                                        \
  ({                                                                     \
    auto&& pw_try_result_ = (expr);                                      \
    if (!pw_try_result_) return ::pw::fail(std::move(pw_try_result_).error()); \
    std::move(pw_try_result_).value();                                   \
  })

// The same for Status (Result<void>), which has no value to yield.
#define TRY_STATUS(expr)                                                 \
  do {                                                                   \
    auto&& pw_try_status_ = (expr);                                      \
    if (!pw_try_status_) return ::pw::fail(std::move(pw_try_status_).error()); \
  } while (0)
