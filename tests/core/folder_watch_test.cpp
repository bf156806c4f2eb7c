#include "core/folder_watch.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using testing::TempDirTest;

class FolderWatchTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    dir = root / "pages";
    ASSERT_TRUE(create_dirs(dir));
    ASSERT_TRUE(write_file(dir / "page_001.json", "{}"));
  }

  FolderNames names() {
    auto seen = watches.look(dir.native());
    return seen ? *seen->names : FolderNames{"(not kept)"};
  }

  FolderWatches watches;
  fs::path dir;
};

// Every way a name comes or goes shows in the next look, with no sleep between.
TEST_F(FolderWatchTest, NextLookHasEveryNameThatCameOrWent) {
  EXPECT_EQ(names(), FolderNames{"page_001.json"});
  ASSERT_TRUE(write_file(dir / "page_002.json", "{}"));
  ASSERT_TRUE(write_file_atomic(dir / "page_003.json", "{}"));
  ASSERT_TRUE(create_dirs(dir / "sub"));
  EXPECT_EQ(names(), (FolderNames{"page_001.json", "page_002.json", "page_003.json", "sub"}));
  fs::rename(dir / "page_002.json", dir / "page_004.json");
  fs::remove(dir / "page_001.json");
  fs::remove(dir / "sub");
  EXPECT_EQ(names(), (FolderNames{"page_003.json", "page_004.json"}));
}

// A look taken before is kept apart from one taken after: the old names stay as they were.
TEST_F(FolderWatchTest, AnEarlierLookKeepsItsNames) {
  const auto before = watches.look(dir.native());
  ASSERT_TRUE(before);
  ASSERT_TRUE(write_file(dir / "page_002.json", "{}"));
  EXPECT_EQ(names().size(), 2u);
  EXPECT_EQ(*before->names, FolderNames{"page_001.json"});
}

// Only a change of the named file since the earlier look counts: in place, by replacement, by
// removal and a new file, or by a change of its attributes.
TEST_F(FolderWatchTest, UnchangedSinceSeesEveryChangeOfTheFile) {
  ASSERT_TRUE(write_file(dir / "other.json", "{}"));
  const std::function<void()> changes[] = {
      [&] { ASSERT_TRUE(write_file(dir / "page_001.json", "[]")); },
      [&] { ASSERT_TRUE(write_file_atomic(dir / "page_001.json", "{}")); },
      [&] { fs::permissions(dir / "page_001.json", fs::perms::owner_read, fs::perm_options::replace); },
      [&] {
        fs::remove(dir / "page_001.json");
        ASSERT_TRUE(write_file(dir / "page_001.json", "{}"));
      },
  };
  for (const auto& change : changes) {
    const FolderStamp then = watches.look(dir.native())->stamp;
    ASSERT_TRUE(write_file(dir / "other.json", "[]"));
    const FolderStamp unchanged = watches.look(dir.native())->stamp;
    EXPECT_TRUE(watches.unchanged_since(then, unchanged, "page_001.json"));
    EXPECT_FALSE(watches.unchanged_since(then, unchanged, "other.json"));
    change();
    const FolderStamp now = watches.look(dir.native())->stamp;
    EXPECT_FALSE(watches.unchanged_since(then, now, "page_001.json"));
    EXPECT_TRUE(watches.unchanged_since(now, now, "page_001.json"));
  }
}

// Another folder put at the same path is a new watch, listed anew; a folder with a link is not
// kept, nor one that is gone.
TEST_F(FolderWatchTest, AFolderReplacedOrHoldingALinkOrGoneIsNotTakenForTheOld) {
  const FolderStamp old = watches.look(dir.native())->stamp;
  fs::rename(dir, root / "moved");
  ASSERT_TRUE(create_dirs(dir));
  ASSERT_TRUE(write_file(dir / "page_009.json", "{}"));
  const auto replaced = watches.look(dir.native());
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced->stamp.watch, old.watch);
  EXPECT_FALSE(watches.unchanged_since(old, replaced->stamp, "page_009.json"));
  EXPECT_EQ(*replaced->names, FolderNames{"page_009.json"});

  fs::create_symlink(dir / "page_009.json", dir / "link.json");
  EXPECT_FALSE(watches.look(dir.native()));
  EXPECT_FALSE(watches.look((root / "moved" / "page_001.json").native()));
  EXPECT_FALSE(watches.look((root / "missing").native()));
}

}  // namespace
}  // namespace pw
