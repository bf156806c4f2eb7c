// A pipeline world whose private temporary folder lies inside the test's own folder.
#pragma once

#include <string>
#include <vector>

#include "pipeline_world.hpp"

namespace pw::testing {

class TempFolderWorld : public PipelineWorld {
 protected:
  void SetUp() override {
    PipelineWorld::SetUp();
    context.environment["XDG_RUNTIME_DIR"] = (root / "run").string();
  }

  fs::path temp_folder() const { return root / "run" / "app.panelwright"; }

  // The names of the files in it (none when it does not exist).
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp_folder(), ec)) names.push_back(entry.path().filename());
    return names;
  }
};

}  // namespace pw::testing
