// Memory for cmark-gfm's parse of one document: the parser's nodes, buffers
// and literals are handed out from a few large blocks, one after another,
// and given back all at once when the arena goes, in place of one heap
// allocation (and one free) for each.
//
// cmark-gfm takes an allocator as three plain functions with no context, so
// the arena an allocation comes from is the one in scope on the calling
// thread (see Scope). Every allocation made through `allocator()` records
// where it came from, so memory may be given back through it on any thread
// and at any time: what came from an arena is kept until the arena goes,
// what came from the heap (no arena in scope, as when a tree is rendered
// back to text later) goes back to the heap at once.
//
// Thread: an arena is filled on one thread at a time (while its scope is
// open); once filled, what it holds may be read from any thread.
//
// Ownership: the arena must outlive every node and buffer made in its
// scope; freeing them through `allocator()` is allowed but not needed.
//
//   CmarkArena arena(text.size());
//   cmark_node* root;
//   {
//     CmarkArena::Scope scope(arena);
//     GfmParser parser(CMARK_OPT_DEFAULT, {"table"}, CmarkArena::allocator());
//     root = parser.parse(text);
//   }
//   ... read root; the arena frees its memory when it goes.
#pragma once

#include <cmark-gfm.h>

#include <cstddef>
#include <vector>

namespace zorb::markup {

class CmarkArena {
 public:
  // `sourceBytes`: the length of the text to be parsed, from which the size
  // of the first block is guessed.
  explicit CmarkArena(std::size_t sourceBytes);
  ~CmarkArena();
  CmarkArena(const CmarkArena&) = delete;
  CmarkArena& operator=(const CmarkArena&) = delete;

  // Makes `arena` the one allocations on this thread come from until the
  // scope closes; scopes nest.
  class Scope {
   public:
    explicit Scope(CmarkArena& arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CmarkArena* previous_;
  };

  // cmark-gfm's allocator over the arena in scope (the heap when none is).
  static cmark_mem* allocator();

  // Bytes of the blocks held, for tests and measurements.
  std::size_t reservedBytes() const;

 private:
  struct Block {
    char* data;
    std::size_t size;
  };
  // `bytes` (a multiple of the alignment) from the blocks.
  void* take(std::size_t bytes);
  // `bytes` (a multiple of the alignment) from the arena in scope or the
  // heap, behind their header; zero-filled when `zeroed`.
  static void* allocate(std::size_t bytes, bool zeroed);
  // Grows the allocation at `at` in place to `bytes` when it is the last one
  // taken and the block has room; false otherwise.
  bool growInPlace(void* at, std::size_t oldBytes, std::size_t bytes);

  static void* calloc(std::size_t count, std::size_t size);
  static void* realloc(void* pointer, std::size_t size);
  static void free(void* pointer);

  std::vector<Block> blocks_;
  std::size_t nextBlockSize_;
  char* next_ = nullptr;  // the free space of the last block, up to end_
  char* end_ = nullptr;
  char* last_ = nullptr;  // the last allocation taken, for growing in place
};

}  // namespace zorb::markup
