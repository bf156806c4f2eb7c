#include "shell/application_id.hpp"

#include <fmt/format.h>

#include "core/app_dirs.hpp"

namespace pw::shell {
namespace {

// FNV-1a over the path's bytes: stable across runs, unlike std::hash.
std::uint64_t path_digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace

std::string application_id(const std::filesystem::path& app_data_dir, const std::filesystem::path& home) {
  const auto usual = home / ".local/share" / kAppIdentifier;
  if (app_data_dir.lexically_normal() == usual.lexically_normal()) return kAppIdentifier;
  // A name element of a bus name may not start with a digit.
  return fmt::format("{}.Library{:016x}", kAppIdentifier, path_digest(app_data_dir.lexically_normal().string()));
}

}  // namespace pw::shell
