// The one shape of every helper's entry point: the libraries silenced while the helper runs
// (only its own line may reach the caller), exceptions caught at this edge, and on failure
// exactly one line on standard error.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw::helpers {

inline constexpr int kUsageStatus = 2;

struct HelperFailure {
  int status = 1;
  std::string message;
};

// What the helper prints on standard output when it succeeds, or how it failed.
using HelperOutcome = std::expected<std::string, HelperFailure>;
using HelperCommand = std::function<HelperOutcome(std::span<const std::string> args)>;

HelperOutcome helper_failure(std::string message, int status = 1);

// Success with nothing printed, or the error with status 1.
HelperOutcome outcome_of(const Status& done);

// Runs the command on the arguments after the program name and gives back the exit status.
// An exception leaving the command (running out of memory inside a library) fails with
// `exception_prefix` followed by its text.
int run_main(int argc, char** argv, std::string_view exception_prefix, const HelperCommand& command);

}  // namespace pw::helpers
