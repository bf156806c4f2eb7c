/*
 * Follows both ends of a real pipe through UniqueFd's moves, reset and release, asking the system
 * whether each descriptor is still open.
 */
#include "core/unique_fd.hpp"

#include <fcntl.h>

#include <gtest/gtest.h>

namespace pw {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhateverPathItTakes) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);
    UniqueFd moved(std::move(read_end));
    EXPECT_FALSE(read_end.valid());
    EXPECT_EQ(moved.get(), ends[0]);
    moved = std::move(moved);
    EXPECT_TRUE(is_open(ends[0])) << "a move onto itself keeps the descriptor";
    write_end.reset();
    EXPECT_FALSE(is_open(ends[1]));
    const int kept = moved.release();
    EXPECT_FALSE(moved.valid());
    // After release nothing owns the descriptor; handing it back lets the scope's end close it.
    moved.reset(kept);
  }
  EXPECT_FALSE(is_open(ends[0]));
}

}  // namespace
}  // namespace pw
