// Running the built helper programs, and the generated pages their tests read.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/child_process.hpp"
#include "core/files.hpp"
#include "fixtures/test_pages.hpp"
#include "support/temp_dir.hpp"

namespace pw::testing {

// Runs helper programs from the build's helper folder and draws test pages on first request,
// keeping them in a static map for later tests in the same process. Failures are recorded as test
// failures and then replaced by default values, so callers continue with empty data.
inline std::filesystem::path built_helper(const std::string& name) {
  return std::filesystem::path(PANELWRIGHT_HELPER_DIR) / name;
}

inline ProcessOutput run_built_helper(const std::string& name, const std::vector<std::string>& args) {
  auto out = run_process(built_helper(name), args);
  EXPECT_TRUE(out.has_value()) << (out ? "" : out.error());
  return out.value_or(ProcessOutput{});
}

struct GeneratedPage {
  std::filesystem::path image;
  test_pages::TestPage truth;
};

// Pages drawn once per test program and shared by its tests, in a folder removed at exit.
inline const GeneratedPage& generated_page(test_pages::PageKind kind, const std::string& extension = "png",
                                           int seed = 1) {
  struct Folder {
    TempDir temp{"pw-helper-pages"};
    // This refers into `temp`, so `temp` must stay declared first.
    const std::filesystem::path& path = temp.path();
    std::map<std::string, GeneratedPage> pages;
  };
  static Folder folder;
  // The name is also the cache key, for example a kind's name followed by "_1.png"; anything else
  // that changes the drawing must become part of it.
  const std::string name = std::string(test_pages::kind_name(kind)) + "_" + std::to_string(seed) + "." + extension;
  if (auto found = folder.pages.find(name); found != folder.pages.end()) return found->second;
  auto page = test_pages::make_test_page(kind, folder.path / name, {seed});
  EXPECT_TRUE(page.has_value()) << (page ? "" : page.error());
  // Map entries do not move when others are added, so returned references stay valid.
  return folder.pages[name] = GeneratedPage{folder.path / name, page.value_or(test_pages::TestPage{})};
}

}  // namespace pw::testing
