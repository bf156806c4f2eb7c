/*
 * Checks where the data folder lies under the app data folder, that its chapters folder is
 * created, and that an unusable app data folder is refused with an error.
 */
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

TEST_F(AppDirsTest, DataRootRefusesAnEmptyOrRelativeAppDataFolderAndCreatesNothing) {
  const fs::path work = fs::current_path();
  // A relative folder made by mistake would land in root and fail the emptiness check below. The
  // current folder belongs to the whole process, so it is put back afterwards.
  fs::current_path(root);
  for (const fs::path& app : {fs::path(), fs::path("app"), fs::path("./x/app")}) {
    AppDirs dirs{app, {}, {}};
    EXPECT_EQ(app_data_root(dirs).error(), "Could not determine the application data directory") << app;
    EXPECT_EQ(data_root(dirs).error(), "Could not determine the application data directory") << app;
  }
  fs::current_path(work);
  EXPECT_TRUE(fs::is_empty(root));
}

}  // namespace
}  // namespace pw
