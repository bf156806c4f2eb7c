/*
 * Runs real programs through run_process and checks what comes back: the collected streams, the
 * exit code or signal, and the flags for a time or output limit. A child that started yields an
 * output even when it was killed, while one that could not start yields an error text. Scripts
 * that would run for 20 seconds or without end are paired with a 10 second bound, so a missed kill
 * shows as a failure.
 */
#include "core/child_process.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/library_context.hpp"

namespace pw {
namespace {

using namespace std::chrono_literals;

Result<ProcessOutput> shell(const std::string& script, ProcessOptions options = {}) {
  return run_process("/bin/sh", {"-c", script}, options);
}

TEST(ChildProcess, CollectsBothLargeStreamsAndTheExitCode) {
  // More than a pipe buffer on each stream, stderr first: reading one stream at a time would hang.
  auto out = shell("head -c 300000 /dev/zero >&2; head -c 200000 /dev/zero; printf end; exit 3");
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->exit_code, 3);
  EXPECT_FALSE(out->succeeded());
  EXPECT_EQ(out->stderr_bytes.size(), 300000u);
  // 200000 zero bytes from head and the 3 of "end".
  EXPECT_EQ(out->stdout_bytes.size(), 200003u);
  EXPECT_TRUE(out->stdout_bytes.ends_with("end"));
}

TEST(ChildProcess, PassesArgumentsUnchangedWithoutAShell) {
  // printf repeats its format for each argument, so the brackets show where one ends. A shell
  // would have expanded $HOME and *, and the empty argument must arrive as one too.
  auto out = run_process("/usr/bin/printf", {"[%s]", "a b", "$HOME", "*", ""});
  ASSERT_TRUE(out) << out.error();
  EXPECT_TRUE(out->succeeded());
  EXPECT_EQ(out->stdout_bytes, "[a b][$HOME][*][]");
}

TEST(ChildProcess, StandardInputIsEmptyAndWorkingDirectoryIsSet) {
  ProcessOptions options;
  options.working_dir = "/tmp";
  // cat returns at once only if its input is at its end; an inherited terminal would keep it
  // waiting.
  auto out = shell("cat; pwd", options);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->stdout_bytes, "/tmp\n");
}

TEST(ChildProcess, ReportsAProgramThatCannotStart) {
  auto out = run_process("/nonexistent/program", {});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "No such file or directory (os error 2)");
}

TEST(ChildProcess, ReportsTheSignalThatEndedTheChild) {
  // $$ is the shell's own process id, so the direct child dies by the signal and there is no exit
  // code to report.
  auto out = shell("kill -9 $$");
  ASSERT_TRUE(out) << out.error();
  EXPECT_FALSE(out->exit_code);
  EXPECT_EQ(out->signal, 9);
}

TEST(ChildProcess, StopsAChildPastItsTimeLimitGentlyThenForcibly) {
  ProcessOptions options;
  options.timeout = 200ms;
  options.stop_grace = 300ms;
  struct Case {
    const char* script;
    int signal;
  };
  // The first shell dies of SIGTERM at about 200 ms. The second ignores it and gets SIGKILL when
  // the 300 ms grace has passed as well. What was printed before the stop is kept in both cases.
  const Case cases[] = {{"printf early; sleep 20", SIGTERM}, {"trap '' TERM; printf early; sleep 20", SIGKILL}};
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    auto out = shell(c.script, options);
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(out->timed_out) << c.script;
    EXPECT_EQ(out->signal, c.signal) << c.script;
    EXPECT_EQ(out->stdout_bytes, "early") << c.script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.script;
  }
}

// A zombie counts as gone: it has ended and merely waits to be reaped. The fields are split at
// white space, which works for command names without a space, such as sh and sleep.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_text, name, state;
  return !(stat >> pid_text >> name >> state) || state == "Z";
}

TEST(ChildProcess, AChildDiesWithTheProcessThatStartedIt) {
  testing::TempDir temp;
  const fs::path pid_file = temp.path() / "pid";
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  // The forked copy blocks in run_process until it is killed. The script writes its id to a side
  // file and renames it, so the reader never meets a half-written number, and exec keeps that id
  // for sleep. _exit leaves without running the destructors and exit handlers copied from the test
  // process.
  if (starter == 0) {
    (void)run_process("/bin/sh",
                      {"-c", "echo $$ > \"$0.part\"; mv \"$0.part\" \"$0\"; exec sleep 60", pid_file.string()});
    ::_exit(0);
  }
  pid_t child = -1;
  // Waits up to 1000 times 10 ms, about 10 seconds; while the file is not there the read fails and
  // child stays -1.
  for (int i = 0; i < 1000 && child < 0; ++i) {
    std::ifstream(pid_file) >> child;
    if (child < 0) std::this_thread::sleep_for(10ms);
  }
  ::kill(starter, SIGKILL);
  ::waitpid(starter, nullptr, 0);
  ASSERT_GT(child, 0) << "the child never started";
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = process_gone(child);
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the child outlived the process that started it";
  // Keeps a failed run from leaving the sleep behind.
  if (!gone) ::kill(child, SIGKILL);
}

TEST(ChildProcess, KillsAChildWhoseOutputPassesTheLimit) {
  ProcessOptions options;
  options.max_output_bytes = 1000;
  for (const char* script : {"head -c 10000000 /dev/zero; sleep 20", "head -c 10000000 /dev/zero >&2; sleep 20"}) {
    const auto start = std::chrono::steady_clock::now();
    auto out = shell(script, options);
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(out->output_limit_reached) << script;
    EXPECT_EQ(out->signal, 9) << script;
    // Much looser than the limit of 1000, but far below the 10000000 bytes the script offers.
    EXPECT_LT(out->stdout_bytes.size() + out->stderr_bytes.size(), 1'000'000u) << script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << script;
  }
  auto within = shell("printf 12345", options);
  ASSERT_TRUE(within) << within.error();
  EXPECT_FALSE(within->output_limit_reached);
  EXPECT_EQ(within->stdout_bytes, "12345");
}

TEST(ChildProcess, StreamsStandardOutputIntoAFileWithinTheLimit) {
  testing::TempDir temp;
  ProcessOptions options;
  options.stdout_file = temp.path() / "out.bin";
  options.max_output_bytes = 1 << 20;
  auto whole = shell("head -c 300000 /dev/zero; printf end; printf note >&2", options);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_TRUE(whole->succeeded());
  EXPECT_EQ(whole->stdout_bytes, "");
  EXPECT_EQ(whole->stderr_bytes, "note");
  EXPECT_EQ(whole->stdout_file_bytes, 300003u);
  EXPECT_EQ(fs::file_size(*options.stdout_file), 300003u);

  const auto start = std::chrono::steady_clock::now();
  auto endless = shell("cat /dev/zero", options);
  ASSERT_TRUE(endless) << endless.error();
  EXPECT_TRUE(endless->output_limit_reached);
  EXPECT_EQ(endless->signal, 9);
  // The file itself must stay within the 1048576 bytes, with no overshoot allowed.
  EXPECT_LE(fs::file_size(*options.stdout_file), std::size_t{1} << 20);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

  // Every write to /dev/full fails for want of space. cat would go on for ever, so the failed
  // write has to end the child too.
  options.stdout_file = "/dev/full";
  auto full = shell("cat /dev/zero", options);
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->stdout_file_error, "No space left on device (os error 28)");
  EXPECT_EQ(full->signal, 9);

  options.stdout_file = temp.path() / "missing" / "out.bin";
  EXPECT_EQ(shell("true", options).error(), "could not open the output file: No such file or directory (os error 2)");
}

TEST(ChildProcess, DoesNotWaitForAGrandchildHoldingTheStreams) {
  const auto start = std::chrono::steady_clock::now();
  // The background sleep inherits the output pipe and holds it open for 20 seconds, so waiting for
  // the end of the stream would take as long. The child's own exit has to be enough.
  auto out = shell("sleep 20 & printf done");
  ASSERT_TRUE(out) << out.error();
  EXPECT_TRUE(out->succeeded());
  EXPECT_EQ(out->stdout_bytes, "done");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace pw
