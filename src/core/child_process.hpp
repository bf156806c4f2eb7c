// Runs a program as a child process: by absolute path, with an argument vector and no shell,
// standard input from /dev/null, standard output and error collected together (no deadlock
// whatever the child writes to which stream), and its way of ending. The child is killed when
// the thread that started it ends (the parent-death signal), so it never outlives the app; the
// call blocks that thread until the child has ended.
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
  // Stop the child when it runs longer: SIGTERM, then SIGKILL when it is still there after
  // `stop_grace`. No limit when absent.
  std::optional<std::chrono::milliseconds> timeout;
  std::chrono::milliseconds stop_grace = std::chrono::seconds(3);
  // Kill the child (SIGKILL) once either captured stream holds more bytes; no limit when absent.
  std::optional<std::size_t> max_output_bytes;
  // Standard output goes into this file (created or truncated) as it comes instead of being
  // held; `max_output_bytes` bounds what is written. A program's own size limit may not hold
  // (curl's "--max-filesize" does not when the server announces no length).
  std::optional<std::filesystem::path> stdout_file;
  // The child's working directory; this process's when absent.
  std::optional<std::filesystem::path> working_dir;
};

struct ProcessOutput {
  int pid = -1;                       // the child's process id, which names its temporary files
  std::optional<int> exit_code;       // set when the child exited normally
  std::optional<int> signal;          // set when a signal ended it
  bool timed_out = false;             // stopped because the time limit passed
  bool output_limit_reached = false;  // killed because a stream passed `max_output_bytes`
  std::string stdout_bytes;           // empty with `stdout_file`
  std::string stderr_bytes;
  std::size_t stdout_file_bytes = 0;  // written into `stdout_file`
  // Why writing into `stdout_file` stopped (the child was killed then), such as a full disc.
  std::optional<std::string> stdout_file_error;

  bool succeeded() const { return exit_code == 0; }
};

// Fails only when the child cannot be started (the text is the system's error, such as
// "No such file or directory (os error 2)") or `stdout_file` cannot be opened; every way the
// child ends is a ProcessOutput.
// Output written after the child has ended, by a grandchild that kept the streams, is not
// waited for.
Result<ProcessOutput> run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  const ProcessOptions& options = {});

}  // namespace pw
