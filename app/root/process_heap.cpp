#include "app/root/process_heap.h"

#include <malloc.h>

#include <mutex>

namespace zorb::root {

void prepareProcessHeap() {
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_ARENA_MAX, kHeapArenas); });
}

}  // namespace zorb::root
