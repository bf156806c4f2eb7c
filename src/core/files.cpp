#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unique_fd.hpp"

namespace pw {

namespace {

// Writes all the pieces in order, as many to a call as the system takes, resuming after short
// writes and interruptions.
Status write_all_pieces(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, left.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    for (auto done = static_cast<std::size_t>(n); done > 0;) {
      iovec& piece = left[first];
      const std::size_t taken = std::min(done, piece.iov_len);
      piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
      piece.iov_len -= taken;
      done -= taken;
      if (piece.iov_len == 0) ++first;
    }
  }
  return ok();
}

}  // namespace

Status write_all_to(int fd, std::string_view data) {
  return write_all_pieces(fd, std::span<const std::string_view>(&data, 1));
}

namespace {

std::string file_too_large_text(std::size_t size, std::size_t max_bytes) {
  return fmt::format("file of {} bytes is larger than the limit of {} bytes", size, max_bytes);
}

// Names the file, so a full disk says what could not be saved.
std::string could_not_write(const fs::path& path, std::string_view error) {
  return fmt::format("Could not write {}: {}", path_text(path), error);
}

}  // namespace

std::string os_error_text(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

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

namespace {

// Non-blocking, so opening a FIFO returns at once and is refused below instead of waiting for
// a writer.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

// The whole of an open file; `st` is its status when opened.
Result<std::string> read_opened(int fd, std::size_t max_bytes, struct stat& st) {
  if (::fstat(fd, &st) != 0) return fail(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(os_error_text(EISDIR));  // what reading it would say
  if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > max_bytes) return fail(file_too_large_text(size, max_bytes));
  // The size the file had when opened is read straight into the text; a file that grew since
  // goes on through the buffer below.
  std::string out;
  int error = 0;
  out.resize_and_overwrite(size, [&](char* data, std::size_t capacity) {
    std::size_t got = 0;
    while (got < capacity) {
      const ssize_t n = ::read(fd, data + got, capacity - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    return got;
  });
  if (error != 0) return fail(os_error_text(error));
  if (out.size() < size) return out;  // it ended early: shorter now than when opened
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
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

}  // namespace

Result<std::string> valid_utf8(std::string bytes) {
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

Result<std::string> read_file_bytes(const fs::path& path, std::size_t max_bytes) {
  UniqueFd file{::open(path.c_str(), kReadFlags)};
  if (!file.valid()) return fail(os_error_text(errno));
  struct stat st;
  return read_opened(file.get(), max_bytes, st);
}

Result<std::string> read_text_file(const fs::path& path, std::size_t max_bytes) {
  return valid_utf8(TRY(read_file_bytes(path, max_bytes)));
}

Result<std::string> read_text_file_at(int dir_fd, const char* path, FileIdentity& identity, std::size_t max_bytes) {
  UniqueFd file{::openat(dir_fd, path, kReadFlags)};
  if (!file.valid()) return fail(os_error_text(errno));
  struct stat st;
  auto bytes = read_opened(file.get(), max_bytes, st);
  if (!bytes) return bytes;
  identity = file_identity(st);
  return valid_utf8(std::move(*bytes));
}

Status write_file(const fs::path& path, std::string_view data) {
  UniqueFd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (!file.valid()) return fail(could_not_write(path, os_error_text(errno)));
  if (auto written = write_all_to(file.get(), data); !written) return fail(could_not_write(path, written.error()));
  return ok();
}

namespace {

// "<path>.<pid>.<n>.tmp": unique to one writer, and telling which process left it.
std::string atomic_temp_stem(const fs::path& path, long pid) { return fmt::format("{}.{}.", path.native(), pid); }
constexpr std::string_view kAtomicTempSuffix = ".tmp";

fs::path atomic_temp_path(const fs::path& path, long pid, unsigned long n) {
  return atomic_temp_stem(path, pid) + std::to_string(n) + std::string(kAtomicTempSuffix);
}

// The temporary file, created new. One that an earlier process with the same id left behind
// (killed before its rename) is stale, as no living writer can share this name, so it goes.
int create_atomic_temp(const fs::path& temp) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = ::open(temp.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0644);
  return fd;
}

// The whole data in a new file, on disk before it returns.
Status write_synced(const fs::path& temp, std::span<const std::string_view> pieces) {
  UniqueFd file{create_atomic_temp(temp)};
  if (!file.valid()) return fail(os_error_text(errno));
  TRY(write_all_pieces(file.get(), pieces));
  if (::fsync(file.get()) != 0) return fail(os_error_text(errno));
  return ok();
}

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view data) {
  return write_file_atomic(path, std::span<const std::string_view>(&data, 1));
}

Status write_file_atomic(const fs::path& path, std::span<const std::string_view> pieces) {
  static std::atomic<unsigned long> counter{0};
  const fs::path temp = atomic_temp_path(path, ::getpid(), counter.fetch_add(1));
  Status written = write_synced(temp, pieces);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = fail(os_error_text(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return fail(could_not_write(path, written.error()));
  }
  return ok();
}

void remove_atomic_write_leftovers(const fs::path& path, long pid) {
  const std::string stem = atomic_temp_stem(path.filename(), pid);
  std::error_code ec;
  fs::directory_iterator it(path.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.starts_with(stem) && name.ends_with(kAtomicTempSuffix)) fs::remove(it->path(), ignored);
  }
}

Status create_dirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail(fmt::format("Could not create folder {}: {}", path_text(path), error_text(ec)));
  return ok();
}

}  // namespace pw
