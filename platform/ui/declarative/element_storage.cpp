#include "platform/ui/declarative/element_storage.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace zorb::ui {

namespace {

constexpr std::size_t kBlocksPerSlab = 64;

struct FreeBlock {
  FreeBlock* next;
};

// Blocks not handed out are poisoned for AddressSanitizer (a no-op in
// other builds), as is the tail of each block past the size asked for: a
// use after free or an overrun is caught as it is on the heap.
class Pool {
 public:
  // A block for `size`, or null for a size the blocks do not serve.
  void* take(std::size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (requested_ == 0) {
      requested_ = size;
      block_.store((size + ElementStorage::kLineSize - 1) / ElementStorage::kLineSize * ElementStorage::kLineSize,
                   std::memory_order_relaxed);
    }
    if (size != requested_) return nullptr;
    std::byte* block = nullptr;
    if (free_) {
      ASAN_UNPOISON_MEMORY_REGION(free_, sizeof(FreeBlock));
      block = reinterpret_cast<std::byte*>(free_);
      free_ = free_->next;
    } else {
      if (used_ == kBlocksPerSlab) {
        // Kept for the life of the process, and listed (leak checkers see
        // them held): blocks go back to the free list.
        if (slabs_.size() == slabs_.capacity()) slabs_.reserve(2 * slabs_.size() + 8);
        slab_ = static_cast<std::byte*>(
            ::operator new(blockSize() * kBlocksPerSlab, std::align_val_t{ElementStorage::kLineSize}));
        slabs_.push_back(slab_);
        ASAN_POISON_MEMORY_REGION(slab_, blockSize() * kBlocksPerSlab);
        used_ = 0;
      }
      block = slab_ + blockSize() * used_++;
    }
    ASAN_UNPOISON_MEMORY_REGION(block, requested_);
    return block;
  }

  std::size_t blockSize() const { return block_.load(std::memory_order_relaxed); }

  // Takes back a block of `size`; false for a size the blocks do not serve.
  bool give(void* p, std::size_t size) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    if (size != requested_) return false;
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_;
    free_ = b;
    ASAN_POISON_MEMORY_REGION(p, blockSize());
    return true;
  }

 private:
  std::mutex lock_;
  std::size_t requested_ = 0;
  std::atomic<std::size_t> block_ = 0;  // read without the lock by prefetch()
  FreeBlock* free_ = nullptr;
  std::vector<std::byte*> slabs_;
  std::byte* slab_ = nullptr;  // the slab blocks are cut from
  std::size_t used_ = kBlocksPerSlab;  // how many of its blocks are cut
};

// Never destroyed: elements freed during static destruction still give
// their blocks back.
Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

}  // namespace

void* ElementStorage::allocate(std::size_t size) {
  if (void* p = pool().take(size)) return p;
  return ::operator new(size);
}

void ElementStorage::release(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!pool().give(p, size)) ::operator delete(p);
}

void ElementStorage::prefetch(const void* p, std::size_t count, std::size_t lines) {
  const std::size_t block = pool().blockSize();
  const auto* at = static_cast<const std::byte*>(p);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t l = 0; l < lines; ++l) __builtin_prefetch(at + i * block + l * kLineSize);
  }
}

}  // namespace zorb::ui
