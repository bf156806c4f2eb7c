// Errors as values: every operation returns its value or one human-readable error text.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace pw {

// `std::expected<T, std::string>` that the compiler will not let a caller drop unread.
template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
  using Base = std::expected<T, std::string>;

 public:
  using Base::Base;
  Result(Base base) : Base(std::move(base)) {}  // NOLINT: implicit, as the base converts
};

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

// Puts what was being done in front of a failure's text, "<context>: <error>"; a success
// passes through. The context is formatted only on failure:
//   TRY(with_context(read_text_file(path), "Could not read OCR JSON {}", path_text(path)));
template <class T, class... Args>
Result<T> with_context(Result<T> result, fmt::format_string<Args...> context, Args&&... args) {
  if (result) return result;
  return fail(fmt::format(context, std::forward<Args>(args)...) + ": " + result.error());
}

}  // namespace pw

// Evaluates a Result or Status expression; on error returns the error text unchanged from the
// enclosing function, otherwise yields the value (nothing for a Status):
//   auto text = TRY(read_text_file(p));   TRY(create_dirs(folder));
#define TRY(expr)                                                              \
  ({                                                                           \
    auto&& pw_try_result_ = (expr);                                            \
    if (!pw_try_result_) return ::pw::fail(std::move(pw_try_result_).error()); \
    std::move(pw_try_result_).value();                                         \
  })
