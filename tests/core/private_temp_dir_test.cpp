/*
 * Exercises the choice, creation and vetting of the private temporary folder, using a scratch root
 * and a hand-built environment instead of the process's own. One test checks only the path
 * computed from the variables, one creates the folder, and the last two put something unsuitable
 * at that path first and expect an error with the entry left as it was.
 */
#include "core/private_temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/files.hpp"
#include "support/temp_dir.hpp"

namespace pw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PrivateTempDirTest : public testing::TempDirTest {
 protected:
  // lstat reports on a symbolic link itself, not its target. The mask 07777 keeps the sticky,
  // setuid and setgid bits, so 01777 does not read as 0777.
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }
  Environment runtime_env() const { return {{"XDG_RUNTIME_DIR", (root / "run").string()}, {"HOME", "/nonexistent"}}; }
};

TEST_F(PrivateTempDirTest, PathFollowsRuntimeThenCacheThenHome) {
  EXPECT_EQ(private_temp_dir_path({{"XDG_RUNTIME_DIR", "/run/user/7"}, {"XDG_CACHE_HOME", "/c"}}).value(),
            fs::path("/run/user/7/app.panelwright"));
  EXPECT_EQ(private_temp_dir_path({{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}}).value(),
            fs::path("/c/app.panelwright/tmp"));
  // Relative or empty values do not count.
  EXPECT_EQ(private_temp_dir_path({{"XDG_RUNTIME_DIR", "run"}, {"XDG_CACHE_HOME", ""}, {"HOME", "/h"}}).value(),
            fs::path("/h/.cache/app.panelwright/tmp"));
  EXPECT_FALSE(private_temp_dir_path({}).has_value());
}

TEST_F(PrivateTempDirTest, CreatesTheFolderWithMode0700EvenUnderAWideUmask) {
  // A umask of 0777 strips every permission bit at creation, so a folder requested as 0700 would
  // come out as 0000 unless its mode is set afterwards. The mask belongs to the whole process, so
  // it is restored before the first assertion that can leave the test.
  const mode_t old_mask = ::umask(0777);
  auto dir = private_temp_dir({{"XDG_CACHE_HOME", (root / "cache").string()}});
  ::umask(old_mask);
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_EQ(*dir, root / "cache" / "app.panelwright" / "tmp");
  EXPECT_EQ(mode_of(*dir), 0700u);
  // A second call accepts the folder it made.
  EXPECT_EQ(private_temp_dir({{"XDG_CACHE_HOME", (root / "cache").string()}}).value(), *dir);
}

TEST_F(PrivateTempDirTest, RefusesAPlantedSymbolicLinkAndWritesNothingThroughIt) {
  const fs::path target = root / "elsewhere";
  fs::create_directories(target);
  // The target gets the mode an acceptable folder has, which leaves the link as the only ground
  // for refusal.
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(root / "run");
  fs::create_directory_symlink(target, root / "run" / "app.panelwright");

  auto dir = private_temp_dir(runtime_env());
  ASSERT_FALSE(dir.has_value());
  EXPECT_THAT(dir.error(), HasSubstr("app.panelwright"));
  EXPECT_THAT(dir.error(), HasSubstr("symbolic link"));
  EXPECT_TRUE(fs::is_empty(target));
  EXPECT_TRUE(fs::is_symlink(root / "run" / "app.panelwright"));
}

TEST_F(PrivateTempDirTest, RefusesEntriesThatAreNotTheUsersOwnPrivateFolder) {
  const fs::path dir = root / "run" / "app.panelwright";
  // The mode is set by chmod after creation because the umask would otherwise trim it, for example
  // 01777 to 1755 under 022.
  const auto folder = [&](mode_t mode) {
    fs::create_directories(dir);
    ::chmod(dir.c_str(), mode);
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"open to the group", [&] { folder(0750); }, "0750, not 0700"},
      {"world-writable and sticky", [&] { folder(01777); }, "1777, not 0700"},
      {"a file",
       [&] {
         fs::create_directories(dir.parent_path());
         (void)write_file(dir, "x");
       },
       "not a folder"},
  };
  // Only the superuser can give a folder to another user.
  if (::geteuid() == 0) {
    cases.push_back({"another user's",
                     [&] {
                       // Mode 0700 is the accepted one, so ownership alone must cause the refusal.
                       folder(0700);
                       ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
                     },
                     "another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the previous entry, which may be a file where the next one needs a
    // folder.
    fs::remove_all(root / "run");
    c.plant();
    // Comparing the mode before and after shows that a refused entry is not quietly repaired by a
    // chmod.
    const unsigned mode_before = mode_of(dir);
    auto result = private_temp_dir(runtime_env());
    ASSERT_FALSE(result.has_value());
    EXPECT_THAT(result.error(), HasSubstr(c.reason));
    EXPECT_EQ(mode_of(dir), mode_before);
  }
}

}  // namespace
}  // namespace pw
