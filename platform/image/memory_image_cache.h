// MemoryImageCache: decoded pictures by key, bounded by the bytes of their
// pixels; the least recently used go first when a new one needs room.
//
// A picture larger than the whole bound is not kept. Reading a picture makes
// it the most recently used.
//
// Threading: every method may be called from any thread (one lock).
//
//   MemoryImageCache cache(64 << 20);
//   cache.insert(url, image);
//   if (auto hit = cache.find(url)) show(*hit);
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/core/image.h"

namespace zorb::image {

class MemoryImageCache {
 public:
  explicit MemoryImageCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

  std::optional<ui::Image> find(const std::string& key);
  // Replaces what `key` held, then evicts the least recently used until the
  // total fits.
  void insert(const std::string& key, ui::Image image);
  void remove(const std::string& key);
  void removeAll();

  std::size_t totalBytes() const;
  std::size_t byteLimit() const { return byteLimit_; }

  // What a picture counts against the bound: its RGBA bytes.
  static std::size_t costOf(const ui::Image& image);

 private:
  struct Entry {
    std::string key;
    ui::Image image;
    std::size_t cost = 0;
  };
  void eraseLocked(std::list<Entry>::iterator it);

  const std::size_t byteLimit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t totalBytes_ = 0;
};

}  // namespace zorb::image
