/*
 * Appends work to a locked deque and drains it in order from a GLib idle source on the main
 * thread.
 */
#include "shell/main_thread_queue.hpp"

#include <glib.h>

namespace pw::shell {

void MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
  if (scheduled_) return;
  scheduled_ = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::on_idle, this, nullptr);
}

void MainThreadQueue::drain() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        // Cleared under the lock that saw the deque empty, so the next post schedules a new
        // source.
        scheduled_ = false;
        return;
      }
      // Moved out and run with the mutex released, so work may itself post or drain.
      work = std::move(pending_.front());
      pending_.pop_front();
    }
    try {
      work();
    } catch (...) {
      // Nothing may unwind into GLib; the work itself reports its failures.
    }
  }
}

int MainThreadQueue::on_idle(void* self) {
  static_cast<MainThreadQueue*>(self)->drain();
  return G_SOURCE_REMOVE;
}

}  // namespace pw::shell
