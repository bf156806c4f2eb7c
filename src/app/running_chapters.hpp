// The chapters a page command is working on. A second page command for the same chapter is
// refused while the first runs: both would save the same record and their page statuses would
// overwrite each other, and the pages would be sent to Gemini twice.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pw {

class RunningChapters {
 public:
  // Held while the command runs; the chapter is free again when it goes.
  class Claim {
   public:
    Claim(Claim&& other) noexcept;
    Claim& operator=(Claim&&) = delete;
    ~Claim();

   private:
    friend class RunningChapters;
    Claim(RunningChapters* owner, std::string chapter_id) : owner_(owner), chapter_id_(std::move(chapter_id)) {}
    RunningChapters* owner_;
    std::string chapter_id_;
  };

  // Fails with "Chapter '{id}' is already being processed. Wait until that finishes." while
  // another claim on the chapter is held.
  Result<Claim> claim(std::string_view chapter_id);

 private:
  void release(const std::string& chapter_id);
  std::mutex mutex_;
  std::set<std::string, std::less<>> running_;
};

}  // namespace pw
