// What the commands work with: the one application context, and the desktop's file chooser
// that the shell's window provides.
#pragma once

#include <memory>

#include "app/app_context.hpp"
#include "library/file_chooser.hpp"

namespace pw::shell {

struct CommandContext {
  AppContext app;
  std::shared_ptr<FileChooser> file_chooser;
};

}  // namespace pw::shell
