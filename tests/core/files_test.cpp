#include "core/files.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace pw {
namespace {

using testing::TempDirTest;
using FilesTest = TempDirTest;

std::string error_of(const Status& status) { return status ? "<ok>" : status.error(); }

TEST_F(FilesTest, FailedWritesNameTheFile) {
  // /dev/full is a disk that is always full.
  EXPECT_EQ(error_of(write_file("/dev/full", "page")),
            "Could not write /dev/full: No space left on device (os error 28)");
  const fs::path missing = root / "missing" / "page_001.json";
  EXPECT_EQ(error_of(write_file_atomic(missing, "{}")),
            "Could not write " + missing.string() + ": No such file or directory (os error 2)");
  ASSERT_TRUE(write_file(root / "blocker", ""));
  EXPECT_EQ(error_of(create_dirs(root / "blocker" / "sub")),
            "Could not create folder " + (root / "blocker" / "sub").string() + ": Not a directory (os error 20)");
}

TEST_F(FilesTest, TemporaryFilesOfAnEarlierProcessWithTheSameIdNeverTripAWrite) {
  // A process killed before its rename, whose id this one now has, left its temporary files.
  const fs::path target = root / "chapter.json";
  for (int n = 0; n < 1000; ++n) {
    ASSERT_TRUE(
        write_file(target.string() + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp", "old"));
  }
  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(read_file_bytes(target).value_or(""), "new");

  remove_atomic_write_leftovers(target, ::getpid());
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(root)) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{target});
}

}  // namespace
}  // namespace pw
