#include "app/markdown/components/shared_text.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/check.h"

namespace zorb::markdown {

SharedText::SharedText(std::string_view text) : SharedText(copied(text, text.size())) {}

SharedText SharedText::copied(std::string_view text, std::size_t capacity) {
  SharedText result;
  if (text.empty()) return result;
  result.storage_ = std::make_shared<Storage>();
  result.storage_->bytes = std::make_unique_for_overwrite<char[]>(capacity);
  result.storage_->capacity = capacity;
  std::memcpy(result.storage_->bytes.get(), text.data(), text.size());
  result.storage_->used.store(text.size(), std::memory_order_relaxed);
  result.size_ = text.size();
  return result;
}

SharedText SharedText::extended(std::string_view text) const {
  ZORB_DCHECK(text.starts_with(view()));
  if (text.size() == size_) return *this;
  if (storage_ && text.size() <= storage_->capacity) {
    // Only the holder of the storage's longest text claims the bytes after
    // it; a text that has been extended already copies instead, so that no
    // byte of an existing text is written again.
    std::size_t expected = size_;
    if (storage_->used.compare_exchange_strong(expected, text.size(), std::memory_order_relaxed)) {
      std::memcpy(storage_->bytes.get() + size_, text.data() + size_, text.size() - size_);
      SharedText result = *this;
      result.size_ = text.size();
      return result;
    }
  }
  // Room to double, so that a text growing a little at a time is copied
  // whole only a logarithmic number of times.
  return copied(text, std::max<std::size_t>(2 * text.size(), 256));
}

bool SharedText::prefixOf(const SharedText& other) const {
  if (size_ > other.size_) return false;
  if (size_ == 0 || sharesStorageWith(other)) return true;
  return other.view().starts_with(view());
}

}  // namespace zorb::markdown
