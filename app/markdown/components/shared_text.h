// SharedText: a text that never changes once made, shared by its copies
// without copying its bytes, and that a longer text starting with it is
// made from by writing only the bytes it adds.
//
// The versions of a streamed reply each begin with the one before. Made with
// `extended`, they live in one storage that only ever grows at its end: each
// version is the storage's first `size()` bytes, and those bytes are never
// written again. So any two versions of one storage are prefixes of each
// other, which `prefixOf` tells from their sizes alone, and a new version
// costs the bytes it adds (and, when the storage is full, one copy into a
// storage twice as large).
//
// Threading: a SharedText may be read and copied on any thread; `extended`
// may be called from several threads at once (one of them writes in place,
// the others copy).
//
//   SharedText a("Hello");
//   SharedText b = a.extended("Hello, world");  // writes ", world" only
//   a.prefixOf(b);                              // true, without reading
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace zorb::markdown {

class SharedText {
 public:
  SharedText() = default;
  // A copy of `text` in a storage of its own.
  explicit SharedText(std::string_view text);

  std::string_view view() const { return {storage_ ? storage_->bytes.get() : "", size_}; }
  std::size_t size() const { return size_; }

  // A text equal to `text`, which must start with this text. When this is
  // the longest text made in its storage and `text` fits, only the bytes
  // past size() are written; otherwise `text` is copied into a new storage
  // with room to grow.
  SharedText extended(std::string_view text) const;

  // Whether this text is a prefix of `other` (or equal to it). Versions of
  // one storage are told from their sizes; other texts are compared.
  bool prefixOf(const SharedText& other) const;
  bool sharesStorageWith(const SharedText& other) const { return storage_ && storage_ == other.storage_; }

 private:
  struct Storage {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    // How many bytes have been written; never decreases, and the bytes below
    // it never change.
    std::atomic<std::size_t> used{0};
  };
  static SharedText copied(std::string_view text, std::size_t capacity);

  std::shared_ptr<Storage> storage_;
  std::size_t size_ = 0;
};

}  // namespace zorb::markdown
