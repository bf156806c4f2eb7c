// inkpress: cleans the original text of a page and typesets its translation into it.
// Success: exit 0 and the output files. Failure: one line on standard error and a non-zero exit.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "failure_line.hpp"
#include "inkpress/page_renderer.hpp"
#include "records/inkpress_command_line.hpp"
#include "pix_image.hpp"
#include "quiet_stderr.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() != pw::kInkpressArgCount) return pw::helpers::report_failure(pw::inkpress_usage_line(), 2);
  const auto job = pw::parse_inkpress_arguments(args);
  if (!job) return pw::helpers::report_failure(job.error(), 1);
  pw::helpers::silence_leptonica();
  const pw::Status done = [&]() -> pw::Status {
    // Leptonica, libpng, Fontconfig and GLib may print warnings; only our own line may reach the caller.
    const pw::helpers::QuietStandardError quiet;
    try {
      return pw::inkpress::run_render_job(*job);
    } catch (const std::exception& e) {  // OpenCV reports its failures, running out of memory among them, by throwing
      return pw::fail(std::string("Could not render the page: ") + e.what());
    }
  }();
  if (!done) return pw::helpers::report_failure(done.error(), 1);
  return 0;
}
