#include "core/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/files.hpp"
#include "core/unique_fd.hpp"

extern char** environ;

namespace pw {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Pipe {
  UniqueFd read_end, write_end;
};

Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  Pipe p;
  p.read_end.reset(fds[0]);
  p.write_end.reset(fds[1]);
  return p;
}

// posix_spawn's attribute and file-action objects, destroyed on scope exit.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// The child starts with default signal dispositions and an empty mask, whatever this
// process ignores or blocks (an ignored SIGPIPE would otherwise be inherited).
void reset_signals(posix_spawnattr_t& attr) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// Reads what is there; false at end of stream or on an error.
bool read_some(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// After the child ended: takes what is buffered without waiting for writers that are left.
void drain(UniqueFd& fd, std::string& out) {
  if (!fd.valid()) return;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  std::size_t before;
  do {
    before = out.size();
  } while (read_some(fd.get(), out) && out.size() != before);
  fd.reset();
}

int poll_timeout_ms(const std::optional<SteadyClock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 60'000));
}

// A descriptor that becomes readable when the child ends (-1 on kernels before 5.3).
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void record_wait_status(int status, ProcessOutput& out) {
  if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
}

bool over_limit(const std::optional<std::size_t>& max_bytes, const ProcessOutput& out) {
  return max_bytes && (out.stdout_bytes.size() + out.stdout_file_bytes > *max_bytes ||
                       out.stderr_bytes.size() > *max_bytes);
}

// Moves what standard output gave into the file; false when the write failed.
bool move_to_file(int file_fd, ProcessOutput& out) {
  if (file_fd < 0 || out.stdout_bytes.empty() || out.stdout_file_error) return true;
  if (auto written = write_all_to(file_fd, out.stdout_bytes); !written) {
    out.stdout_file_error = written.error();
    return false;
  }
  out.stdout_file_bytes += out.stdout_bytes.size();
  out.stdout_bytes.clear();
  return true;
}

struct Limits {
  std::optional<SteadyClock::time_point> deadline;
  std::optional<std::size_t> max_bytes;
  int stdout_file = -1;
};

// Collects both streams until the child has ended (or, without a process descriptor, until
// both streams are closed), killing it at the deadline or when a stream passes its limit.
void collect(pid_t pid, int pidfd, UniqueFd& out_fd, UniqueFd& err_fd, const Limits& limits, ProcessOutput& out) {
  const auto& deadline = limits.deadline;
  for (;;) {
    pollfd fds[3];
    std::string* sinks[3] = {};
    UniqueFd* owners[3] = {};
    nfds_t count = 0;
    if (out_fd.valid()) { fds[count] = {out_fd.get(), POLLIN, 0}; sinks[count] = &out.stdout_bytes; owners[count++] = &out_fd; }
    if (err_fd.valid()) { fds[count] = {err_fd.get(), POLLIN, 0}; sinks[count] = &out.stderr_bytes; owners[count++] = &err_fd; }
    const bool watch_exit = pidfd >= 0;
    if (watch_exit) fds[count++] = {pidfd, POLLIN, 0};
    if (count == 0) return;
    const int ready = ::poll(fds, count, out.timed_out ? -1 : poll_timeout_ms(deadline));
    if (ready < 0 && errno != EINTR) return;
    if (ready == 0 && !out.timed_out) {
      ::kill(pid, SIGKILL);
      out.timed_out = true;
      if (!watch_exit) return;  // the streams may be held open by a grandchild
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (!owners[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!read_some(owners[i]->get(), *sinks[i])) owners[i]->reset();
    }
    const bool stopped = out.output_limit_reached || out.stdout_file_error;
    const bool limit_passed = over_limit(limits.max_bytes, out);
    if (!stopped && (limit_passed || !move_to_file(limits.stdout_file, out))) {
      ::kill(pid, SIGKILL);
      out.output_limit_reached = limit_passed;
      out_fd.reset();
      err_fd.reset();
    }
    if (watch_exit && (fds[count - 1].revents & POLLIN)) {
      drain(out_fd, out.stdout_bytes);
      drain(err_fd, out.stderr_bytes);
      if (over_limit(limits.max_bytes, out)) out.output_limit_reached = true;
      else move_to_file(limits.stdout_file, out);
      return;
    }
  }
}

// Waits for the child to be reaped, killing it at the deadline.
void wait_for_exit(pid_t pid, const std::optional<SteadyClock::time_point>& deadline, ProcessOutput& out) {
  int status = 0;
  for (;;) {
    const int options = (deadline && !out.timed_out) ? WNOHANG : 0;
    const pid_t done = ::waitpid(pid, &status, options);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (done == 0) {
      if (SteadyClock::now() >= *deadline) {
        ::kill(pid, SIGKILL);
        out.timed_out = true;
      } else {
        ::usleep(5'000);
      }
    }
  }
  record_wait_status(status, out);
}

}  // namespace

Result<ProcessOutput> run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                                  const ProcessOptions& options) {
  UniqueFd stdout_file;
  if (options.stdout_file) {
    stdout_file.reset(::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!stdout_file.valid()) return fail("could not open the output file: " + os_error_text(errno));
  }
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  Pipe out_pipe, err_pipe;
  if (options.capture_output) {
    out_pipe = TRY(make_pipe());
    err_pipe = TRY(make_pipe());
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe.write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err_pipe.write_end.get(), STDERR_FILENO);
  }
  if (options.working_dir) posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_dir->c_str());
  reset_signals(setup.attr);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (const int err = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ)) {
    return fail(os_error_text(err));
  }
  out_pipe.write_end.reset();
  err_pipe.write_end.reset();

  Limits limits{.max_bytes = options.max_output_bytes, .stdout_file = stdout_file.get()};
  if (options.timeout) limits.deadline = SteadyClock::now() + *options.timeout;
  ProcessOutput out;
  UniqueFd pidfd{open_pidfd(pid)};
  collect(pid, pidfd.get(), out_pipe.read_end, err_pipe.read_end, limits, out);
  wait_for_exit(pid, limits.deadline, out);
  return out;
}

}  // namespace pw
