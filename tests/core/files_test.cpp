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

// A file written in pieces is the pieces one after another, also past the number of pieces one
// system call takes, with empty pieces among them, and with none at all.
TEST_F(FilesTest, AFileWrittenInPiecesIsThePiecesJoined) {
  std::vector<std::string> texts;
  for (int n = 0; n < 3000; ++n)
    texts.push_back(n % 7 == 0 ? "" : std::string(static_cast<std::size_t>(n % 50), 'a' + n % 26));
  texts.push_back(std::string(1 << 20, 'z'));  // more than one write may take
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, texts.size()}) {
    SCOPED_TRACE(count);
    std::vector<std::string_view> pieces(texts.end() - static_cast<std::ptrdiff_t>(count), texts.end());
    std::string joined;
    for (std::string_view piece : pieces) joined += piece;
    const fs::path target = root / "pieces.json";
    ASSERT_TRUE(write_file_atomic(target, pieces));
    EXPECT_EQ(read_file_bytes(target).value_or("<unread>"), joined);
  }
}

// A read gives the whole file, at sizes about the reader's buffer, past the size the file had when
// opened (files of the proc file system say 0 bytes and hold more), and refuses one over the limit.
TEST_F(FilesTest, AReadGivesTheWholeFile) {
  const fs::path target = root / "chapter.json";
  for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 200000u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(write_file(target, bytes));
    EXPECT_EQ(read_file_bytes(target).value_or("<unread>"), bytes);
  }
  const std::string status = read_file_bytes("/proc/self/status").value_or("");
  EXPECT_TRUE(status.starts_with("Name:")) << status;
  const auto over = read_file_bytes(target, 199999);
  EXPECT_EQ(over ? "<read>" : over.error(), "file of 200000 bytes is larger than the limit of 199999 bytes");
}

}  // namespace
}  // namespace pw
