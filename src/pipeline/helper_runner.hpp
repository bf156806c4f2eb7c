// Finding and running the companion programs (`lexiscan`, `snipframe`, `inkpress`) and the
// recognition and render command lines the page steps need.
//
// Outcome rule of every run: a program that cannot be found or started fails with the
// program's prefix and the system's text; a run stopped at the context's time limit says so;
// a run that ends otherwise than with exit code 0 fails with the program's standard error,
// lossily decoded and trimmed, without a prefix (a program that wrote nothing is named with
// its exit status or the signal that ended it); standard output is never used.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.hpp"
#include "core/child_process.hpp"
#include "core/result.hpp"
#include "records/inkpress_command_line.hpp"
#include "settings/app_settings.hpp"

namespace pw {

struct HelperProgram {
  std::string_view file_name;             // in a folder scripts/bin
  std::string_view display_name;          // names the program in a signal's text
  std::string_view start_failure_prefix;  // before a not-found or start failure
};

inline constexpr HelperProgram kOcrHelper{"lexiscan", "OCR helper", "Could not run OCR helper: "};
inline constexpr HelperProgram kRenderHelper{"inkpress", "render helper", "Could not run render helper: "};
inline constexpr HelperProgram kCropHelper{"snipframe", "Vision Fix crop helper",
                                           "Could not run Vision Fix crop helper: "};

// <helper folder>/<name> when the context names a helper folder. Otherwise scripts/bin/<name>
// beside the program: under the resource folder (the build tree) when it exists, else under its
// "_up_" (an install; existing or not). In automation mode only, the working folder's
// scripts/bin comes first.
Result<std::filesystem::path> helper_path(const AppContext& context, std::string_view name);

// Starts the program by its path with the arguments as given (no shell, standard input from
// /dev/null) and waits for it up to the context's time limit, collecting both streams.
Result<ProcessOutput> run_helper(const AppContext& context, std::string_view name,
                                 const std::vector<std::string>& args);

// The outcome rule for one run of `program`.
Status helper_outcome(const HelperProgram& program, const Result<ProcessOutput>& run);

// `run_helper` and the outcome rule. After a run that failed, the temporary files the program
// left beside its `outputs` (written as `write_file_atomic` writes) are removed.
Status run_helper_program(const AppContext& context, const HelperProgram& program, const std::vector<std::string>& args,
                          const std::vector<std::filesystem::path>& outputs = {});

// The source language's recognizer code, then "en-US" and "ja-JP", each once, joined by ",".
std::string ocr_language_profile_arg(std::string_view source_language);

// `lexiscan` with the image, the output path, the mode and the profile of the given settings.
// Errors: the outcome rule's.
Status run_ocr_with_mode(const AppContext& context, const AppSettings& settings,
                         const std::filesystem::path& source_image, const std::filesystem::path& output,
                         std::string_view mode);
Status run_ocr(const AppContext& context, const AppSettings& settings, const std::filesystem::path& source_image,
               const std::filesystem::path& output);

// `inkpress` with the page's paths and the render settings of the given settings; the overlay
// path is passed only when they ask for the overlay.
Status run_renderer(const AppContext& context, const AppSettings& settings, const RenderPaths& paths);

}  // namespace pw
