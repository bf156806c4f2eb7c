/*
 * Compares the ways FileProbe can answer whether a path exists: a plain probe, a listing, and a
 * watched listing that is kept between passes. path_exists, which looks at the path itself, is the
 * measure for all of them. The second test changes a folder between two watched passes, to show
 * that the later pass does not answer from stale names.
 */
#include "core/file_probe.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using testing::TempDirTest;
using FileProbeTest = TempDirTest;

// A listing, kept or not, must find exactly what a look at each path finds, links and odd
// folders included.
TEST_F(FileProbeTest, ListingFindsWhatLookingFindsForEveryKindOfEntry) {
  const fs::path dir = root / "pages";
  ASSERT_TRUE(create_dirs(dir / "sub"));
  ASSERT_TRUE(write_file(dir / "page_001.png", "x"));
  fs::create_symlink(dir / "page_001.png", dir / "link_to_file.png");
  fs::create_symlink(dir / "gone.png", dir / "broken_link.png");
  fs::create_directory_symlink(dir / "sub", dir / "link_to_dir");
  ASSERT_TRUE(write_file(dir / "sub" / "page_002.json", "{}"));

  const fs::path paths[] = {
      dir / "page_001.png",
      dir / "link_to_file.png",
      dir / "broken_link.png",
      dir / "sub",
      dir / "link_to_dir",
      dir / "missing.png",
      dir / "sub" / "page_002.json",
      dir / "link_to_dir" / "page_002.json",
      dir / "page_001.png" / "x",
      root / "no_folder" / "page_001.png",
      dir,
      dir / "sub" / "",
      dir / "sub" / ".",
      dir / "sub" / "..",
  };
  const FileProbe listing = FileProbe::listing();
  for (const auto& path : paths) {
    EXPECT_EQ(listing.exists(path), path_exists(path)) << path;
    EXPECT_EQ(FileProbe::watched_listing().exists(path), path_exists(path)) << path;
    EXPECT_EQ(FileProbe{}.exists(path), path_exists(path)) << path;
    const std::string& text = path.native();
    // Splits at the last slash, so "pages/sub/" becomes the folder "pages/sub" with an empty name,
    // and "pages/sub/.." the same folder with the name "..".
    const auto slash = text.rfind('/');
    EXPECT_EQ(listing.exists_in(text.substr(0, slash), text.substr(slash + 1)), path_exists(path)) << path;
  }
}

// A kept listing finds what is there now, after the changes since the last pass.
TEST_F(FileProbeTest, WatchedListingFollowsChangesBetweenPasses) {
  const fs::path dir = root / "pages";
  ASSERT_TRUE(create_dirs(dir));
  ASSERT_TRUE(write_file(dir / "page_001.png", "x"));
  // This first pass makes the folder known, so the next one has an older listing it could wrongly
  // reuse.
  EXPECT_TRUE(FileProbe::watched_listing().exists(dir / "page_001.png"));
  ASSERT_TRUE(write_file_atomic(dir / "page_002.png", "x"));
  fs::remove(dir / "page_001.png");
  // Taken only after both changes, as the promise is about changes made before the pass begins.
  const FileProbe next = FileProbe::watched_listing();
  EXPECT_FALSE(next.exists(dir / "page_001.png"));
  EXPECT_TRUE(next.exists(dir / "page_002.png"));
  EXPECT_TRUE(next.stamp(dir.native()));
}

}  // namespace
}  // namespace pw
