/*
 * Raises both glibc allocator thresholds for the whole process, for later allocations.
 */
#include "core/heap_policy.hpp"

#include <malloc.h>

namespace pw {

void keep_freed_heap_memory() {
  constexpr int kKept = 8 << 20;
  mallopt(M_MMAP_THRESHOLD, kKept);
  mallopt(M_TRIM_THRESHOLD, kKept);
}

}  // namespace pw
