#include "library/download_tool.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "core/text.hpp"

namespace pw {
namespace {

// The fixed part of both command lines. "--disable" (first, or curl ignores it) keeps a
// user's .curlrc out; the safety options keep URLs literal (no globbing), the schemes to
// http(s) also after redirects, and a file below 200 MB when the server announces its length
// (the runner's limit holds also when it does not).
std::vector<std::string> common_args(std::string_view max_time, std::string_view user_agent) {
  return {"--disable",
          "--fail",
          "--location",
          "--silent",
          "--show-error",
          "--connect-timeout",
          "20",
          "--max-time",
          std::string(max_time),
          "--retry",
          "2",
          "--user-agent",
          std::string(user_agent),
          "--globoff",
          "--proto",
          "=http,https",
          "--proto-redir",
          "=http,https",
          "--max-filesize",
          "200M"};
}

void append_url(std::vector<std::string>& args, std::string_view url) {
  args.emplace_back("--url");
  args.emplace_back(url);
}

// curl prints its error once per attempt (--retry); the last line is the final one.
std::string labelled_stderr(std::string_view label, const ProcessOutput& out) {
  const std::string text = lossy_utf8(out.stderr_bytes);
  const std::string_view trimmed = trim(text);
  return fmt::format("{}: {}", label, trim(trimmed.substr(trimmed.find_last_of('\n') + 1)));
}

std::string could_not_run(std::string_view label, std::string_view error) {
  return fmt::format("{}: could not run curl: {}", label, error);
}

std::string too_large(std::string_view label) { return fmt::format("{}: response too large", label); }

std::string could_not_save(std::string_view label, const std::filesystem::path& file, std::string_view error) {
  return fmt::format("{}: could not save file {}: {}", label, path_text(file), error);
}

std::optional<DownloadFailure> download_failure(const ProcessOutput& run, std::string_view label,
                                                const std::filesystem::path& destination) {
  if (run.output_limit_reached) return DownloadFailure{too_large(label), true};
  if (run.stdout_file_error) return DownloadFailure{could_not_save(label, destination, *run.stdout_file_error)};
  if (!run.succeeded()) return DownloadFailure{labelled_stderr(label, run), true};
  return std::nullopt;
}

std::filesystem::path temporary_path(std::filesystem::path destination) {
  return destination.replace_extension("download");
}

}  // namespace

std::vector<std::string> curl_text_args(std::string_view url) {
  auto args = common_args("120", kToolUserAgent);
  append_url(args, url);
  return args;
}

std::vector<std::string> curl_download_args(std::string_view url, std::string_view user_agent,
                                            const std::optional<std::string>& referer) {
  auto args = common_args("180", user_agent);
  if (referer) {
    args.emplace_back("--referer");
    args.push_back(*referer);
  }
  append_url(args, url);
  return args;
}

Result<std::string> curl_text(const DownloadTool& tool, std::string_view url, std::string_view label,
                              NonUtf8Text non_utf8) {
  ProcessOptions options;
  options.max_output_bytes = tool.max_text_bytes;
  auto run = run_process(tool.program, curl_text_args(url), options);
  if (!run) return fail(could_not_run(label, run.error()));
  if (run->output_limit_reached) return fail(too_large(label));
  if (!run->succeeded()) return fail(labelled_stderr(label, *run));
  if (non_utf8 == NonUtf8Text::Replace) return lossy_utf8(run->stdout_bytes);
  if (auto problem = utf8_error_description(run->stdout_bytes)) {
    return fail(fmt::format("{}: response was not UTF-8: {}", label, *problem));
  }
  return std::move(run->stdout_bytes);
}

Status curl_download_inner(const DownloadTool& tool, std::string_view url, const std::filesystem::path& destination,
                           std::string_view user_agent, std::string_view label,
                           const std::optional<std::string>& referer) {
  if (auto failure = try_curl_download(tool, url, destination, user_agent, label, referer)) return fail(failure->text);
  return ok();
}

std::optional<DownloadFailure> try_curl_download(const DownloadTool& tool, std::string_view url,
                                                 const std::filesystem::path& destination, std::string_view user_agent,
                                                 std::string_view label, const std::optional<std::string>& referer) {
  if (destination.has_parent_path()) {
    if (auto made = create_dirs(destination.parent_path()); !made) return DownloadFailure{made.error()};
  }
  const auto temp = temporary_path(destination);
  // curl writes to standard output and the runner into the file, stopping at the limit.
  ProcessOptions options{.max_output_bytes = tool.max_download_bytes, .stdout_file = temp};
  auto run = run_process(tool.program, curl_download_args(url, user_agent, referer), options);
  // The runner creates the output file before it starts the program, so it goes on every failure.
  const auto failure =
      run ? download_failure(*run, label, destination) : DownloadFailure{could_not_run(label, run.error())};
  if (failure) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return failure;
  }
  std::error_code ec;
  std::filesystem::rename(temp, destination, ec);
  if (ec) return DownloadFailure{could_not_save(label, destination, error_text(ec))};
  return std::nullopt;
}

}  // namespace pw
