// ElementStorage: the memory elements live in. Blocks of one size, cut in
// order from large slabs and reused through a free list, so the elements of
// a tree made at once lie side by side in the order they were made, which
// is the order a layout pass visits them in: a pass over a tree larger than
// the caches then reads memory in sequence rather than scattered among
// views, nodes and strings. Blocks start on cache lines, so the fields a
// pass reads at an element's start take as few lines as they can.
//
// Any thread (a lock guards the free list). The block size is the first
// size asked for (rounded up to a line); other sizes come from the heap.
// Slabs are kept for reuse once made, so the memory held is that of the
// most elements alive at once. Under AddressSanitizer the blocks not in
// use are poisoned, so a use after free is caught as on the heap.
//
//   static void* operator new(std::size_t size) { return ElementStorage::allocate(size); }
//   static void operator delete(void* p, std::size_t size) noexcept { ElementStorage::release(p, size); }
#pragma once

#include <cstddef>

namespace zorb::ui {

class ElementStorage {
 public:
  static constexpr std::size_t kLineSize = 64;

  static void* allocate(std::size_t size);
  // `size`: as given to allocate.
  static void release(void* p, std::size_t size) noexcept;
  // Asks the processor to fetch the first `lines` lines of the element at
  // `p` and of the `count - 1` blocks after it: the elements made right
  // after it, which are most often those below it. A hint only: it reads
  // nothing and any address will do.
  static void prefetch(const void* p, std::size_t count, std::size_t lines);
};

}  // namespace zorb::ui
