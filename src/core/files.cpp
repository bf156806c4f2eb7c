#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unique_fd.hpp"

namespace pw {

Status write_all_to(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

namespace {

std::string file_too_large_text(std::size_t size, std::size_t max_bytes) {
  return fmt::format("file of {} bytes is larger than the limit of {} bytes", size, max_bytes);
}

}  // namespace

std::string os_error_text(int code) {
  return fmt::format("{} (os error {})", std::strerror(code), code);
}

std::string error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return os_error_text(ec.value());
  }
  return ec.message();
}

bool path_exists(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string path_text(const fs::path& path) { return lossy_utf8(path.native()); }

Result<std::string> read_file_bytes(const fs::path& path, std::size_t max_bytes) {
  // Non-blocking, so opening a FIFO returns at once and is refused below instead of waiting
  // for a writer.
  UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (!file.valid()) return fail(os_error_text(errno));
  struct stat st;
  if (::fstat(file.get(), &st) != 0) return fail(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error_text(EISDIR));  // what reading it would say
  if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > max_bytes) return fail(file_too_large_text(size, max_bytes));
  std::string out;
  out.reserve(size);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (static_cast<std::size_t>(n) > max_bytes - out.size()) {
      return fail(file_too_large_text(out.size() + static_cast<std::size_t>(n), max_bytes));
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

Result<std::string> read_text_file(const fs::path& path, std::size_t max_bytes) {
  auto bytes = TRY(read_file_bytes(path, max_bytes));
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

Status write_file(const fs::path& path, std::string_view data) {
  UniqueFd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (!file.valid()) return fail(os_error_text(errno));
  return write_all_to(file.get(), data);
}

Status write_file_atomic(const fs::path& path, std::string_view data) {
  static std::atomic<unsigned long> counter{0};
  fs::path temp = path;
  temp += fmt::format(".{}.{}.tmp", ::getpid(), counter.fetch_add(1));
  {
    UniqueFd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
    if (!file.valid()) return fail(os_error_text(errno));
    if (auto written = write_all_to(file.get(), data); !written) {
      ::unlink(temp.c_str());
      return written;
    }
    if (::fsync(file.get()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      return fail(os_error_text(err));
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(os_error_text(err));
  }
  return ok();
}

Status create_dirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail(error_text(ec));
  return ok();
}

}  // namespace pw
