// Runs `work(i)` for every i below `count`, on the calling thread and up to `extra_threads`
// more, each taking the next index. Where no thread can be had, the calling thread does the rest.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace pw {

template <class Work>
void parallel_for(std::size_t count, std::size_t extra_threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(extra_threads);
  for (std::size_t t = 0; t < std::min(extra_threads, count); ++t) {
    try {
      helpers.emplace_back(take);
    } catch (const std::system_error&) {
      break;
    }
  }
  take();
}

}  // namespace pw
