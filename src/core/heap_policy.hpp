// How the process keeps memory it frees. By default glibc hands free memory at the top of the
// heap back to the system past 128 KiB and serves blocks from 128 KiB up with a mapping of their
// own, so a page command of a long chapter, whose texts pass that size, faults their pages in
// afresh every time: a cost that grows with the chapter. Blocks under 8 MiB now come from the
// heap, and up to 8 MiB of free memory on its top is kept for the next command.
#pragma once

namespace pw {

void keep_freed_heap_memory();

}  // namespace pw
