/*
 * Keeps the claimed chapter ids in a set under a mutex: inserting an id grants a Claim, and
 * destroying that Claim erases it.
 */
#include "app/running_chapters.hpp"

#include <utility>

#include <fmt/format.h>

namespace pw {

// Clearing the source's owner leaves one Claim to release the id; otherwise the moved-from one
// would free the chapter early.
RunningChapters::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), chapter_id_(std::move(other.chapter_id_)) {}

RunningChapters::Claim::~Claim() {
  if (owner_) owner_->release(chapter_id_);
}

Result<RunningChapters::Claim> RunningChapters::claim(std::string_view chapter_id) {
  const std::lock_guard lock(mutex_);
  if (!running_.emplace(chapter_id).second) {
    return fail(fmt::format("Chapter '{}' is already being processed. Wait until that finishes.", chapter_id));
  }
  return Claim(this, std::string(chapter_id));
}

void RunningChapters::release(const std::string& chapter_id) {
  const std::lock_guard lock(mutex_);
  running_.erase(chapter_id);
}

}  // namespace pw
