#include "platform/markdown/cmark_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zorb::markup {

namespace {

// What every allocation made through the allocator starts with: the bytes
// it may hold and whether it lies in an arena. Sixteen bytes, so that what
// follows is aligned for any type, as calloc's memory is.
struct alignas(16) Header {
  std::size_t size;
  std::size_t inArena;
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t kAlignment = alignof(Header);
constexpr std::size_t kSmallestBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;

std::size_t roundedUp(std::size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

Header* headerOf(void* pointer) { return static_cast<Header*>(pointer) - 1; }

// The arena in scope on this thread.
thread_local CmarkArena* current = nullptr;

}  // namespace

CmarkArena::CmarkArena(std::size_t sourceBytes)
    // A parse of a reply or a README takes some twelve bytes for each byte
    // of its text (nodes, their buffers and the parser's own), most of it
    // then in one block.
    : nextBlockSize_(std::clamp(sourceBytes * 16, kSmallestBlock, kLargestBlock)) {}

CmarkArena::~CmarkArena() {
  for (const Block& block : blocks_) std::free(block.data);
}

CmarkArena::Scope::Scope(CmarkArena& arena) : previous_(current) { current = &arena; }

CmarkArena::Scope::~Scope() { current = previous_; }

std::size_t CmarkArena::reservedBytes() const {
  std::size_t bytes = 0;
  for (const Block& block : blocks_) bytes += block.size;
  return bytes;
}

void* CmarkArena::take(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - next_) >= bytes) {
    last_ = next_;
    next_ += bytes;
    return last_;
  }
  // A large allocation (a long code block's text, say) gets a block of its
  // own, leaving the room in the current one for the small ones after it.
  if (bytes > nextBlockSize_ / 2) {
    char* data = static_cast<char*>(std::malloc(bytes));
    if (!data) return nullptr;
    blocks_.push_back({data, bytes});
    return data;
  }
  char* data = static_cast<char*>(std::malloc(nextBlockSize_));
  if (!data) return nullptr;
  blocks_.push_back({data, nextBlockSize_});
  next_ = data + bytes;
  end_ = data + nextBlockSize_;
  last_ = data;
  nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
  return data;
}

bool CmarkArena::growInPlace(void* at, std::size_t oldBytes, std::size_t bytes) {
  if (at != last_ || bytes <= oldBytes || static_cast<std::size_t>(end_ - last_) < bytes) return false;
  next_ = last_ + bytes;
  return true;
}

void* CmarkArena::allocate(std::size_t bytes, bool zeroed) {
  Header* header;
  if (current) {
    header = static_cast<Header*>(current->take(sizeof(Header) + bytes));
    if (!header) return nullptr;
    if (zeroed) std::memset(header + 1, 0, bytes);
    header->inArena = 1;
  } else {
    const std::size_t total = sizeof(Header) + bytes;
    header = static_cast<Header*>(zeroed ? std::calloc(1, total) : std::malloc(total));
    if (!header) return nullptr;
    header->inArena = 0;
  }
  header->size = bytes;
  return header + 1;
}

void* CmarkArena::calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > (std::numeric_limits<std::size_t>::max() - 2 * kAlignment) / size) return nullptr;
  return allocate(roundedUp(count * size), true);
}

void* CmarkArena::realloc(void* pointer, std::size_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - 2 * kAlignment) return nullptr;
  if (!pointer) return allocate(roundedUp(size), false);
  Header* header = headerOf(pointer);
  const std::size_t bytes = roundedUp(size);
  if (!header->inArena) {
    auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + bytes));
    if (!grown) return nullptr;
    grown->size = bytes;
    return grown + 1;
  }
  if (bytes <= header->size) return pointer;
  if (current && current->growInPlace(header, sizeof(Header) + header->size, sizeof(Header) + bytes)) {
    header->size = bytes;
    return pointer;
  }
  void* moved = allocate(bytes, false);
  if (!moved) return nullptr;
  std::memcpy(moved, pointer, header->size);
  return moved;
}

void CmarkArena::free(void* pointer) {
  if (!pointer) return;
  Header* header = headerOf(pointer);
  if (!header->inArena) std::free(header);
}

cmark_mem* CmarkArena::allocator() {
  static cmark_mem mem = {&CmarkArena::calloc, &CmarkArena::realloc, &CmarkArena::free};
  return &mem;
}

}  // namespace zorb::markup
