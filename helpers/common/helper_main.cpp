/*
 * Runs a helper's command and turns its outcome into output and an exit status. The outcome leaves
 * the lambda as a value, so it is printed only after standard error has been restored.
 */
#include "common/helper_main.hpp"

#include <cstdio>
#include <exception>
#include <vector>

#include "common/failure_line.hpp"
#include "common/pix_image.hpp"
#include "common/quiet_stderr.hpp"

namespace pw::helpers {

HelperOutcome helper_failure(std::string message, int status) {
  return std::unexpected(HelperFailure{status, std::move(message)});
}

HelperOutcome outcome_of(const Status& done) {
  if (!done) return helper_failure(done.error());
  return std::string();
}

int run_main(int argc, char** argv, std::string_view exception_prefix, const HelperCommand& command) {
  silence_leptonica();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const HelperOutcome outcome = [&]() -> HelperOutcome {
    // Leptonica, libpng, Fontconfig, GLib and Tesseract may print warnings.
    const QuietStandardError quiet;
    try {
      return command(args);
    } catch (const std::exception& e) {
      // Returned rather than printed, because standard error still points at /dev/null here.
      return helper_failure(std::string(exception_prefix) + e.what());
    }
  }();
  if (!outcome) return report_failure(outcome.error().message, outcome.error().status);
  // No newline is added; the command's text must bring its own.
  std::fputs(outcome->c_str(), stdout);
  return 0;
}

}  // namespace pw::helpers
