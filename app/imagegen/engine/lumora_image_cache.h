// LumoraImageCache: the engine's decoded pictures by source string (a
// picture URL, or job id, "_" and grid index for a picture that arrived as
// data), at most `countLimit` of them; the least recently used go first.
//
// Threading: every method may be called from any thread (one lock).
//
//   LumoraImageCache cache(100);
//   cache.insert("j7_2", picture);
//   if (auto hit = cache.find("j7_2")) show(*hit);
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/core/image.h"

namespace zorb::imagegen {

class LumoraImageCache {
 public:
  static constexpr std::size_t kDefaultCountLimit = 100;

  explicit LumoraImageCache(std::size_t countLimit = kDefaultCountLimit) : countLimit_(countLimit) {}

  // The picture under `key`, now the most recently used.
  std::optional<ui::Image> find(const std::string& key);
  // Replaces what `key` held; evicts the least recently used past the limit.
  void insert(const std::string& key, ui::Image image);
  void removeAll();
  std::size_t count() const;

 private:
  struct Entry {
    std::string key;
    ui::Image image;
  };
  const std::size_t countLimit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace zorb::imagegen
