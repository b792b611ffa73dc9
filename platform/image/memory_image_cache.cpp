/*
 * Pairs a list in order of use with an index from key to list node, so neither a lookup nor an
 * eviction walks the list. Both change together under one lock, along with a running total that
 * equals the sum of the costs stored in the entries.
 */
#include "platform/image/memory_image_cache.h"

namespace zorb::image {

std::size_t MemoryImageCache::costOf(const ui::Image& image) {
  return image.pixels() ? image.pixels()->rgba.size() : 0;
}

std::optional<ui::Image> MemoryImageCache::find(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // Splicing relinks the node without copying the picture, and iterators held in the index stay
  // valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->image;
}

void MemoryImageCache::insert(const std::string& key, ui::Image image) {
  const std::size_t cost = costOf(image);
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(key); it != index_.end()) eraseLocked(it->second);
  if (cost > byteLimit_) return;
  entries_.push_front({key, std::move(image), cost});
  index_[key] = entries_.begin();
  totalBytes_ += cost;
  while (totalBytes_ > byteLimit_) eraseLocked(std::prev(entries_.end()));
}

void MemoryImageCache::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(key); it != index_.end()) eraseLocked(it->second);
}

void MemoryImageCache::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
  totalBytes_ = 0;
}

std::size_t MemoryImageCache::totalBytes() const {
  std::lock_guard lock(mutex_);
  return totalBytes_;
}

void MemoryImageCache::eraseLocked(std::list<Entry>::iterator it) {
  totalBytes_ -= it->cost;
  // The key lives in the node, so the index entry goes before the node does.
  index_.erase(it->key);
  entries_.erase(it);
}

}  // namespace zorb::image
