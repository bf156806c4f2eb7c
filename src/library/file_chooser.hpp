// The desktop's file chooser for page images, behind an interface: the desktop shell supplies
// the real one (run on the main thread), tests a stand-in.
#pragma once

#include <filesystem>
#include <vector>

#include "core/result.hpp"

namespace pw {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Lets the user pick one or more PNG, JPEG or WebP files ("Select manga image files").
  // Cancelling gives an empty list; a chooser that cannot be shown gives its error text.
  virtual Result<std::vector<std::filesystem::path>> choose_image_files() = 0;
};

}  // namespace pw
