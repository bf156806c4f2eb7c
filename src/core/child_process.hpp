// Runs a program as a child process: by absolute path, with an argument vector and no shell,
// standard input from /dev/null, standard output and error collected together (no deadlock
// whatever the child writes to which stream), and its way of ending.
//
//   ProcessOutput out = TRY(run_process("/usr/bin/curl", {"--version"}));
//   if (!out.succeeded()) ...
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace pw {

struct ProcessOptions {
  // Collect both output streams; when false the child writes to this process's streams.
  bool capture_output = true;
  // Kill the child (SIGKILL) when it runs longer; no limit when absent.
  std::optional<std::chrono::milliseconds> timeout;
  // Kill the child (SIGKILL) once either captured stream holds more bytes; no limit when absent.
  std::optional<std::size_t> max_output_bytes;
  // The child's working directory; this process's when absent.
  std::optional<std::filesystem::path> working_dir;
};

struct ProcessOutput {
  std::optional<int> exit_code;  // set when the child exited normally
  std::optional<int> signal;     // set when a signal ended it
  bool timed_out = false;        // killed because the time limit passed
  bool output_limit_reached = false;  // killed because a stream passed `max_output_bytes`
  std::string stdout_bytes;
  std::string stderr_bytes;

  bool succeeded() const { return exit_code == 0; }
};

// Fails only when the child cannot be started (the text is the system's error, such as
// "No such file or directory (os error 2)"); every way the child ends is a ProcessOutput.
// Output written after the child has ended, by a grandchild that kept the streams, is not
// waited for.
Result<ProcessOutput> run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  const ProcessOptions& options = {});

}  // namespace pw
