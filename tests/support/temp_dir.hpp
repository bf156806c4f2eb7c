// Temporary folders for tests: a unique folder under the system's temporary directory (or a
// given parent), removed with everything in it when the owner goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace pw::testing {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pw",
                   const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fixture with a fresh folder `root` per test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root.empty()) << "could not create a temporary folder"; }

  TempDir temp_{"pw-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  std::filesystem::path root = temp_.path();
};

}  // namespace pw::testing
