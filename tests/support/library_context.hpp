// Shared by the library suites: a temporary folder, a library context on it, and stand-in
// programs written as small scripts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "library/chapter_paths.hpp"
#include "library/library_context.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing_support {

namespace fs = std::filesystem;

using pw::testing::TempDir;

// A fixed clock: 2024-05-06T07:08:09.250+00:00.
inline SystemTime fixed_time() {
  using namespace std::chrono;
  return SystemTime{sys_days{year{2024} / 5 / 6} + hours{7} + minutes{8} + seconds{9} + milliseconds{250}};
}
inline constexpr std::string_view kFixedTimeText = "2024-05-06T07:08:09.250+00:00";

inline LibraryContext context_in(const fs::path& root) {
  LibraryContext context;
  context.dirs.app_data_dir = root / "app";
  context.opener.program = root / "no-opener";
  context.clock = fixed_time;
  return context;
}

inline fs::path chapters_folder(const LibraryContext& context) { return *app_data_root(context.dirs) / "chapters"; }

inline void put_file(const fs::path& path, std::string_view bytes) {
  ASSERT_TRUE(create_dirs(path.parent_path()));
  ASSERT_TRUE(write_file(path, bytes));
}

inline std::string file_bytes(const fs::path& path) { return read_file_bytes(path).value_or("<unreadable>"); }

// An executable shell script standing in for a program: it appends its arguments, one a line,
// to `<path>.args` and runs `body`.
inline fs::path stand_in_program(const fs::path& path, std::string_view body) {
  const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + path.string() +
                             ".args'; done\n" + std::string(body) + "\n";
  EXPECT_TRUE(write_file(path, script));
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

inline std::string recorded_args(const fs::path& program) {
  return read_file_bytes(program.string() + ".args").value_or("");
}

}  // namespace pw::testing_support
