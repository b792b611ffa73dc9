// DiskImageCache: downloaded picture bytes kept as files in one folder,
// bounded by the bytes of its files; the least recently used go first.
//
// A file is named by the SHA-256 of its key (the URL), never by the URL's
// text, and holds the key and a checksum of its bytes: a file that is cut
// short, changed or belongs to another key is deleted and reads as a miss.
// Writes go to a temporary file that is renamed into place, so a reader or a
// crash never sees half a file. The folder is scanned when the cache opens,
// so the bound and the order of use (file times) carry over restarts.
//
// Threading: every method may be called from any thread; they do file I/O,
// so call them off the main loop.
//
//   DiskImageCache cache(home / "Caches/images", 100 << 20);
//   cache.insert(url, bytes);
//   if (auto bytes = cache.find(url)) decode(*bytes);
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorb::image {

class DiskImageCache {
 public:
  // Creates `folder` when missing; when it cannot be made, every lookup
  // misses and nothing is stored.
  DiskImageCache(std::filesystem::path folder, std::size_t byteLimit);

  std::optional<std::vector<std::uint8_t>> find(const std::string& key);
  // Stores `bytes` for `key`, replacing what it held, then deletes the least
  // recently used files until the total fits. Bytes whose file would exceed
  // the whole bound are not stored. False when the file could not be written.
  bool insert(const std::string& key, std::span<const std::uint8_t> bytes);
  void remove(const std::string& key);

  std::size_t totalBytes() const;
  const std::filesystem::path& folder() const { return folder_; }
  // Where `key`'s file lives (whether or not it exists).
  std::filesystem::path pathFor(const std::string& key) const;

  // Lower-case hex SHA-256 of `text`.
  static std::string sha256Hex(std::string_view text);

 private:
  struct Entry {
    std::string name;
    std::size_t size = 0;
  };
  void forgetLocked(const std::string& name);
  // By value: callers pass names held by the entry it erases.
  void deleteFile(std::string name);

  const std::filesystem::path folder_;
  const std::size_t byteLimit_;
  bool usable_ = false;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t totalBytes_ = 0;
};

}  // namespace zorb::image
