/*
 * Chooses a per-user folder from environment variables, creates it when absent, and returns its
 * path only once the entry passes the checks. Choosing the path touches no disk; the creating step
 * builds on it, then reads owner and mode through one open descriptor, so both describe the same
 * entry. Naming and removing files work apart from this, sharing only a process-wide counter.
 */
#include "core/private_temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include <fmt/format.h>

#include "core/files.hpp"
#include "core/unique_fd.hpp"

namespace pw {
namespace {

std::optional<std::filesystem::path> absolute_variable(const Environment& env, const char* name) {
  const auto it = env.find(name);
  // An empty or relative value counts as unset, so "run/me" makes the caller try its next
  // variable.
  if (it == env.end() || it->second.empty() || it->second[0] != '/') return std::nullopt;
  return std::filesystem::path(it->second);
}

std::string refusal(const std::filesystem::path& dir, std::string_view reason) {
  return fmt::format("Refusing to use the temporary folder {}: {}. Remove it and try again.", path_text(dir), reason);
}

}  // namespace

Result<std::filesystem::path> private_temp_dir_path(const Environment& env) {
  if (auto runtime = absolute_variable(env, "XDG_RUNTIME_DIR")) return *runtime / kAppIdentifier;
  if (auto cache = absolute_variable(env, "XDG_CACHE_HOME")) return *cache / kAppIdentifier / "tmp";
  if (auto home = absolute_variable(env, "HOME")) return *home / ".cache" / kAppIdentifier / "tmp";
  return fail(
      "Could not find a private folder for temporary files: none of XDG_RUNTIME_DIR, XDG_CACHE_HOME and "
      "HOME is set");
}

Result<std::filesystem::path> private_temp_dir(const Environment& env) {
  const std::filesystem::path dir = TRY(private_temp_dir_path(env));
  // mkdir makes one level only, so the parents must exist first.
  TRY(create_dirs(dir.parent_path()));
  const bool created = ::mkdir(dir.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) return fail(os_error_text(errno));

  // Opened without following a link, so the checks below see the entry itself.
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    // Saved because lstat may overwrite errno before the tests below.
    const int open_error = errno;
    struct stat entry {};
    if (::lstat(dir.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) return fail(refusal(dir, "it is a symbolic link"));
    if (open_error == ENOTDIR || open_error == ELOOP) return fail(refusal(dir, "it is not a folder"));
    return fail(os_error_text(open_error));
  }
  // A folder made here may have lost bits to the umask.
  if (created && ::fchmod(fd.get(), 0700) != 0) return fail(os_error_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(os_error_text(errno));
  if (info.st_uid != ::geteuid()) return fail(refusal(dir, "it belongs to another user"));
  // The mask keeps the setuid, setgid and sticky bits too, so 01700 is refused as well as 0755.
  if ((info.st_mode & 07777) != 0700) {
    return fail(refusal(dir, fmt::format("its permissions are {:04o}, not 0700", info.st_mode & 07777)));
  }
  return dir;
}

std::string unique_temp_file_name(std::string_view stem, std::string_view extension) {
  // Atomic, so threads naming files at once get different numbers: "crop" and ".png" in process
  // 812 give crop_812_0.png, then crop_812_1.png.
  static std::atomic<uint64_t> made{0};
  return fmt::format("{}_{}_{}{}", stem, ::getpid(), made++, extension);
}

void discard_temp_file(const std::filesystem::path& path) {
  // Selects the overload that reports failure here instead of throwing.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace pw
