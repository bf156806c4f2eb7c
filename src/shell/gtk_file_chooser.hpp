// The desktop's native file chooser for page images. Called from a worker thread: the
// dialog runs on the main thread without blocking it, and the caller waits for the answer.
#pragma once

#include <gtk/gtk.h>

#include "library/file_chooser.hpp"
#include "shell/main_thread_queue.hpp"

namespace pw::shell {

// PNG, JPEG and WebP files by name in any letter case, or by content type.
GtkFileFilter* image_filter();

class GtkImageFileChooser final : public FileChooser {
 public:
  GtkImageFileChooser(MainThreadQueue& queue, GtkWindow* parent) : queue_(queue), parent_(parent) {}

  Result<std::vector<std::filesystem::path>> choose_image_files() override;

 private:
  MainThreadQueue& queue_;
  GtkWindow* parent_;
};

}  // namespace pw::shell
