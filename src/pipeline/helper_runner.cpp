/*
 * Finds a companion program, runs it and turns its result into a Status. The recognition and
 * render commands only build their arguments and hand over to `run_helper_program`, which chains
 * `run_helper`, the cleanup of temporary files and `helper_outcome`. Nothing is kept between runs:
 * folders, environment and time limit come from the context passed in.
 */
#include "pipeline/helper_runner.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/files.hpp"
#include "core/text.hpp"
#include "records/lexiscan_command_line.hpp"
#include "settings/language_table.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;

fs::path in_scripts_bin(const fs::path& folder, std::string_view name) { return folder / "scripts" / "bin" / name; }

Result<fs::path> working_folder(const AppContext& context) {
  // A working folder set in the context wins; the process's current folder is asked for only
  // without one.
  if (!context.dirs.working_dir.empty()) return context.dirs.working_dir;
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  if (ec) return fail(error_text(ec));
  return current;
}

}  // namespace

Result<fs::path> helper_path(const AppContext& context, std::string_view name) {
  if (context.helper_dir) return *context.helper_dir / name;
  // Only automation may run helpers from the working folder (the benchmarks' recording
  // stand-ins): anywhere else it may be a folder someone else controls.
  if (automation_mode(context.environment)) {
    const fs::path in_working_folder = in_scripts_bin(TRY(working_folder(context)), name);
    // A helper absent here is no error; the search goes on in the resource folder.
    if (path_exists(in_working_folder)) return in_working_folder;
  }
  if (context.dirs.resource_dir.empty()) return fail("Could not determine the resource folder");
  const fs::path in_resources = in_scripts_bin(context.dirs.resource_dir, name);
  if (path_exists(in_resources)) return in_resources;
  // Returned unchecked, so a missing program surfaces only when `run_process` tries to start it.
  return in_scripts_bin(context.dirs.resource_dir / "_up_", name);
}

Result<ProcessOutput> run_helper(const AppContext& context, std::string_view name,
                                 const std::vector<std::string>& args) {
  return run_process(TRY(helper_path(context, name)), args, {.timeout = context.helper_time_limit});
}

Status helper_outcome(const HelperProgram& program, const Result<ProcessOutput>& run) {
  if (!run) return fail(std::string(program.start_failure_prefix) + run.error());
  if (run->succeeded()) return ok();
  // Tested before the error output, since a stopped program may already have written some, which
  // would hide the real reason.
  if (run->timed_out)
    return fail(fmt::format("{} took longer than its time limit and was stopped", program.display_name));
  // Output of nothing but whitespace trims to empty and falls through to the signal or exit
  // status.
  std::string message(trim(lossy_utf8(run->stderr_bytes)));
  if (!message.empty()) return fail(std::move(message));
  if (run->signal) return fail(fmt::format("{} was killed by signal {}", program.display_name, *run->signal));
  return fail(fmt::format("{} failed with exit status {}", program.display_name, run->exit_code.value_or(-1)));
}

Status run_helper_program(const AppContext& context, const HelperProgram& program, const std::vector<std::string>& args,
                          const std::vector<fs::path>& outputs) {
  const auto run = run_helper(context, program.file_name, args);
  // A program that never started has no pid and left no files.
  if (run && !run->succeeded()) {
    for (const auto& output : outputs) remove_atomic_write_leftovers(output, run->pid);
  }
  return helper_outcome(program, run);
}

// The two fixed codes are skipped when the source language already gave them: a code of "ja-JP"
// yields "ja-JP,en-US", one of "ko-KR" yields "ko-KR,en-US,ja-JP".
std::string ocr_language_profile_arg(std::string_view source_language) {
  const std::string language = normalize_source_language(source_language);
  std::vector<std::string> codes;
  push_unique_language(codes, language_locale_code(language).value_or(""));
  push_unique_language(codes, "en-US");
  push_unique_language(codes, "ja-JP");
  return fmt::format("{}", fmt::join(codes, ","));
}

Status run_ocr_with_mode(const AppContext& context, const AppSettings& settings, const fs::path& source_image,
                         const fs::path& output, std::string_view mode) {
  return run_helper_program(
      context, kOcrHelper,
      lexiscan_arguments(source_image, output, mode, ocr_language_profile_arg(settings.source_language)), {output});
}

Status run_ocr(const AppContext& context, const AppSettings& settings, const fs::path& source_image,
               const fs::path& output) {
  return run_ocr_with_mode(context, settings, source_image, output, kWholePageOcrMode);
}

Status run_renderer(const AppContext& context, const AppSettings& settings, const RenderPaths& paths) {
  // Both images are named for the cleanup, the overlay also when the settings do not ask for it.
  return run_helper_program(context, kRenderHelper, inkpress_arguments(settings.render, paths),
                            {paths.output_image, paths.overlay_image});
}

}  // namespace pw
