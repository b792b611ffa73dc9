/*
 * Sets allocator limits once per process and trims freed memory on demand or from the loop's quiet
 * observer.
 */
#include "app/root/process_heap.h"

#include <malloc.h>

#include <mutex>

#include "platform/runtime/main_loop.h"

namespace zorb::root {

void prepareProcessHeap() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_ARENA_MAX, kHeapArenas);
    // Setting either threshold stops glibc from adjusting it dynamically.
    mallopt(M_MMAP_THRESHOLD, kHeapMappedBlock);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptTop);
  });
}

void returnFreedHeap() { malloc_trim(0); }

void returnFreedHeapWhenQuiet(runtime::MainLoop& loop) {
  loop.setQuietObserver(kFreedHeapInterval, [] { returnFreedHeap(); });
}

}  // namespace zorb::root
