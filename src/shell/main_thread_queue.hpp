// Work handed to the main thread from any thread, run there in the order it was posted:
// replies and events of the workers reach GTK and WebKit only through this queue.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace pw::shell {

class MainThreadQueue {
 public:
  // Runs `work` on the thread of the default GLib main context, after all earlier posts.
  void post(std::function<void()> work);
  // On the main thread: runs everything posted so far.
  void drain();

 private:
  static int on_idle(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool scheduled_ = false;
};

}  // namespace pw::shell
