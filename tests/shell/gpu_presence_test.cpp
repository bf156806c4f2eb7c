// The render node check that picks CPU painting on machines without a GPU.
#include "shell/gpu_presence.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace pw::shell {
namespace {

// Lays out small folders under the test's root and checks that gpu_render_node_present accepts
// only the one holding renderD128; card0 and by-path are not enough.
class GpuPresence : public pw::testing::TempDirTest {};

TEST_F(GpuPresence, OnlyARenderNodeCounts) {
  const struct {
    const char* folder;
    std::vector<const char*> entries;
    bool present;
  } cases[] = {
      {"missing", {}, false},
      {"empty", {""}, false},
      {"card-only", {"card0", "by-path"}, false},
      {"render", {"card0", "renderD128"}, true},
  };
  for (const auto& c : cases) {
    const auto folder = root / c.folder;
    // An empty entry list leaves the folder uncreated, which is how the "missing" case tests a
    // path that does not exist.
    if (!c.entries.empty()) std::filesystem::create_directories(folder);
    for (const char* entry : c.entries) {
      if (*entry != '\0') std::ofstream(folder / entry).put('\n');
    }
    EXPECT_EQ(gpu_render_node_present(folder), c.present) << c.folder;
  }
}

}  // namespace
}  // namespace pw::shell
