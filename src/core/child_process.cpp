#include "core/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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

// What the child does between vfork and exec, prepared beforehand: the child may only make
// system calls, as it shares this process's memory until it execs.
struct ChildSetup {
  const char* program = nullptr;
  char* const* argv = nullptr;
  int stdout_fd = -1;  // -1: the streams stay this process's
  int stderr_fd = -1;
  const char* working_dir = nullptr;
  pid_t parent = 0;
  volatile int exec_error = 0;  // written by the child when it cannot start the program
};

// dup2 onto itself keeps close-on-exec set, so that case clears it instead.
bool move_fd(int from, int to) {
  if (from == to) return ::fcntl(to, F_SETFD, 0) == 0;
  return ::dup2(from, to) == to;
}

// Runs in the vforked child; never returns.
[[noreturn]] void start_child(ChildSetup& setup) {
  // The child dies with this process (even by SIGKILL), so no helper or download outlives the
  // app. The parent may have died before the call: then it is too late for the signal.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setup.parent) {
    setup.exec_error = ECHILD;
    ::_exit(127);
  }
  // Default dispositions and an empty mask, whatever this process ignores or blocks (an
  // ignored SIGPIPE would otherwise be inherited).
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  bool ready = null_fd >= 0 && move_fd(null_fd, STDIN_FILENO);
  if (ready && setup.stdout_fd >= 0)
    ready = move_fd(setup.stdout_fd, STDOUT_FILENO) && move_fd(setup.stderr_fd, STDERR_FILENO);
  if (ready && setup.working_dir) ready = ::chdir(setup.working_dir) == 0;
  if (ready) ::execve(setup.program, setup.argv, environ);
  setup.exec_error = errno;
  ::_exit(127);
}

// Starts the child with every signal blocked in this thread, so no handler of this process
// runs in the child while it shares this memory.
Result<pid_t> spawn_child(ChildSetup& setup) {
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  setup.parent = ::getpid();
  const pid_t pid = ::vfork();
  if (pid == 0) start_child(setup);
  const int spawn_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) return fail(os_error_text(spawn_error));
  if (setup.exec_error != 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return fail(os_error_text(setup.exec_error));
  }
  return pid;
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
  return max_bytes &&
         (out.stdout_bytes.size() + out.stdout_file_bytes > *max_bytes || out.stderr_bytes.size() > *max_bytes);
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
  std::optional<std::size_t> max_bytes;
  int stdout_file = -1;
};

// Ends a child that runs past its time limit: SIGTERM first, so it can finish cleanly, then
// SIGKILL once the grace period has passed as well.
struct OverdueStop {
  pid_t pid = -1;
  std::optional<SteadyClock::time_point> deadline;  // of the next step; none: nothing left to do
  std::chrono::milliseconds grace{};

  bool due() const { return deadline && SteadyClock::now() >= *deadline; }
  void step(ProcessOutput& out) {
    if (!out.timed_out) {
      ::kill(pid, SIGTERM);
      out.timed_out = true;
      deadline = SteadyClock::now() + grace;
    } else {
      ::kill(pid, SIGKILL);
      deadline.reset();
    }
  }
};

// Collects both streams until the child has ended (or, without a process descriptor, until
// both streams are closed), stopping it at the deadline or when a stream passes its limit.
void collect(OverdueStop& stop, int pidfd, UniqueFd& out_fd, UniqueFd& err_fd, const Limits& limits,
             ProcessOutput& out) {
  for (;;) {
    pollfd fds[3];
    std::string* sinks[3] = {};
    UniqueFd* owners[3] = {};
    nfds_t count = 0;
    if (out_fd.valid()) {
      fds[count] = {out_fd.get(), POLLIN, 0};
      sinks[count] = &out.stdout_bytes;
      owners[count++] = &out_fd;
    }
    if (err_fd.valid()) {
      fds[count] = {err_fd.get(), POLLIN, 0};
      sinks[count] = &out.stderr_bytes;
      owners[count++] = &err_fd;
    }
    const bool watch_exit = pidfd >= 0;
    if (watch_exit) fds[count++] = {pidfd, POLLIN, 0};
    if (count == 0) return;
    const int ready = ::poll(fds, count, poll_timeout_ms(stop.deadline));
    if (ready < 0 && errno != EINTR) return;
    if (ready == 0 && stop.deadline) {
      stop.step(out);
      if (!watch_exit && !stop.deadline) return;  // the streams may be held open by a grandchild
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (!owners[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!read_some(owners[i]->get(), *sinks[i])) owners[i]->reset();
    }
    const bool stopped = out.output_limit_reached || out.stdout_file_error;
    const bool limit_passed = over_limit(limits.max_bytes, out);
    if (!stopped && (limit_passed || !move_to_file(limits.stdout_file, out))) {
      ::kill(stop.pid, SIGKILL);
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

// Waits for the child to be reaped, stopping it at the deadline.
void wait_for_exit(OverdueStop& stop, ProcessOutput& out) {
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(stop.pid, &status, stop.deadline ? WNOHANG : 0);
    if (done == stop.pid) break;
    if (done < 0 && errno != EINTR) return;
    if (done == 0) {
      if (stop.due()) stop.step(out);
      else ::usleep(5'000);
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
  Pipe out_pipe, err_pipe;
  if (options.capture_output) {
    out_pipe = TRY(make_pipe());
    err_pipe = TRY(make_pipe());
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ChildSetup setup{.program = program.c_str(),
                   .argv = argv.data(),
                   .stdout_fd = out_pipe.write_end.get(),
                   .stderr_fd = err_pipe.write_end.get(),
                   .working_dir = options.working_dir ? options.working_dir->c_str() : nullptr};
  const pid_t pid = TRY(spawn_child(setup));
  out_pipe.write_end.reset();
  err_pipe.write_end.reset();

  const Limits limits{.max_bytes = options.max_output_bytes, .stdout_file = stdout_file.get()};
  OverdueStop stop{.pid = pid, .grace = options.stop_grace};
  if (options.timeout) stop.deadline = SteadyClock::now() + *options.timeout;
  ProcessOutput out;
  out.pid = pid;
  UniqueFd pidfd{open_pidfd(pid)};
  collect(stop, pidfd.get(), out_pipe.read_end, err_pipe.read_end, limits, out);
  wait_for_exit(stop, out);
  return out;
}

}  // namespace pw
