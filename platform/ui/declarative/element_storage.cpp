#include "platform/ui/declarative/element_storage.h"

#include <mutex>
#include <new>

namespace zorb::ui {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kBlocksPerSlab = 64;

struct FreeBlock {
  FreeBlock* next;
};

class Pool {
 public:
  // Whether blocks serve `size`; the first size asked for sets them.
  bool serves(std::size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (requested_ == 0) {
      requested_ = size;
      block_ = (size + ElementStorage::kLineSize - 1) / ElementStorage::kLineSize * ElementStorage::kLineSize;
    }
    return size == requested_;
  }

  void* take() {
    std::lock_guard<std::mutex> hold(lock_);
    if (free_) {
      FreeBlock* b = free_;
      free_ = b->next;
      return b;
    }
    if (used_ == kBlocksPerSlab) {
      // Kept for the life of the process: blocks go back to the free list.
      slab_ = static_cast<std::byte*>(
          ::operator new(block_ * kBlocksPerSlab, std::align_val_t{ElementStorage::kLineSize}));
      used_ = 0;
    }
    return slab_ + block_ * used_++;
  }

  void give(void* p) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_;
    free_ = b;
  }

 private:
  std::mutex lock_;
  std::size_t requested_ = 0;
  std::size_t block_ = 0;
  FreeBlock* free_ = nullptr;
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
  if (!kPooled || !pool().serves(size)) return ::operator new(size);
  return pool().take();
}

void ElementStorage::release(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || !pool().serves(size)) {
    ::operator delete(p);
    return;
  }
  pool().give(p);
}

}  // namespace zorb::ui
