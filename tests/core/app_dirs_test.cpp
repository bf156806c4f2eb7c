#include "core/app_dirs.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

using AppDirsTest = testing::TempDirTest;

TEST_F(AppDirsTest, DataRootCreatesChaptersFolderAndTolerratesExisting) {
  AppDirs dirs{root / "app", {}, {}};
  auto first = data_root(dirs);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, root / "app" / "data");
  EXPECT_TRUE(fs::is_directory(root / "app" / "data" / "chapters"));
  EXPECT_TRUE(data_root(dirs));
}

}  // namespace
}  // namespace pw
