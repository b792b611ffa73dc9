/*
 * Keeps a recency list and a key-to-node map in step under one mutex, so lookup, refresh and
 * eviction need no walk through the list.
 */
#include "app/imagegen/engine/lumora_image_cache.h"

#include <utility>

namespace zorb::imagegen {

std::optional<ui::Image> LumoraImageCache::find(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // Splicing relinks the node without moving it, so the iterator held in index_ stays valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->image;
}

void LumoraImageCache::insert(const std::string& key, ui::Image image) {
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->image = std::move(image);
    entries_.splice(entries_.begin(), entries_, it->second);
    return;
  }
  entries_.push_front(Entry{key, std::move(image)});
  index_[key] = entries_.begin();
  // The index entry goes first because its key is read from the node that pop_back destroys.
  while (entries_.size() > countLimit_) {
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

void LumoraImageCache::removeAll() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  index_.clear();
}

std::size_t LumoraImageCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace zorb::imagegen
