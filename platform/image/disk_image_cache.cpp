/*
 * Keeps an index in memory of the files in one folder and answers from it, so a key missing there
 * is a miss without any file access. The list holds the order of use and the map finds a list
 * entry by file name; both change together with the byte total under the mutex. Files are read and
 * temporaries written outside the lock, while renames and deletions happen inside it. forgetLocked
 * and deleteFile expect the caller to hold the lock.
 */
#include "platform/image/disk_image_cache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/file_utils.h"

namespace zorb::image {

namespace fs = std::filesystem;

namespace {

// decodeFile turns away a file that begins otherwise, so a change of layout needs a new value here
// for older files to read as misses.
constexpr std::string_view kMagic = "ZIMG1\n";
constexpr std::string_view kSuffix = ".img";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kDigestSize = 32;

std::array<std::uint8_t, kDigestSize> digest(const void* data, std::size_t size) {
  std::array<std::uint8_t, kDigestSize> out{};
  unsigned int length = 0;
  EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr);
  return out;
}

// Writes the highest byte first: 258 in 4 bytes becomes 00 00 01 02.
void appendBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller checks the bounds. The cast to unsigned char matters where char is signed: a byte of
// 0x80 or more would otherwise fill the upper bits with ones.
std::uint64_t readBigEndian(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return value;
}

// Magic, key length (4 bytes), key, body length (8 bytes), SHA-256 of the
// body, body.
std::string encodeFile(const std::string& key, std::span<const std::uint8_t> bytes) {
  // Everything but key and body takes 50 bytes (6 + 4 + 8 + 32), so a 30-byte key with a 1000-byte
  // body makes a file of 1080, and that is the size counted against the limit.
  std::string out(kMagic);
  appendBigEndian(out, key.size(), 4);
  out += key;
  appendBigEndian(out, bytes.size(), 8);
  const auto sum = digest(bytes.data(), bytes.size());
  out.append(sum.begin(), sum.end());
  out.append(bytes.begin(), bytes.end());
  return out;
}

// Checks every length before reading what it covers, and gives nothing at the first mismatch.
std::optional<std::vector<std::uint8_t>> decodeFile(const std::string& file, const std::string& key) {
  std::size_t at = kMagic.size();
  if (file.compare(0, at, kMagic) != 0 || file.size() < at + 4) return std::nullopt;
  const auto keyLength = readBigEndian(file, at, 4);
  at += 4;
  // The stored length is compared with the real key first, so a damaged one can't distort the sum
  // that follows.
  if (keyLength != key.size() || file.size() < at + keyLength + 8 + kDigestSize) return std::nullopt;
  if (file.compare(at, keyLength, key) != 0) return std::nullopt;
  at += keyLength;
  const auto bodyLength = readBigEndian(file, at, 8);
  at += 8;
  // Can't wrap below zero, because the check above made room for the length field and the digest.
  // Asking for equality also turns away files with extra bytes at the end.
  if (file.size() - at - kDigestSize != bodyLength) return std::nullopt;
  const auto sum = digest(file.data() + at + kDigestSize, bodyLength);
  if (!std::equal(sum.begin(), sum.end(), reinterpret_cast<const std::uint8_t*>(file.data() + at))) return std::nullopt;
  at += kDigestSize;
  return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
}

}  // namespace

// Two characters for each byte, high half first, so always 64 in all.
std::string DiskImageCache::sha256Hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : digest(text.data(), text.size())) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

DiskImageCache::DiskImageCache(fs::path folder, std::size_t byteLimit)
    : folder_(std::move(folder)), byteLimit_(byteLimit) {
  std::error_code error;
  fs::create_directories(folder_, error);
  // Set only here and never changed afterwards, which is why the other methods read it without the
  // lock.
  usable_ = !error && fs::is_directory(folder_, error);
  if (!usable_) return;
  struct Found {
    std::string name;
    std::size_t size;
    fs::file_time_type time;
  };
  std::vector<Found> found;
  for (const auto& item : fs::directory_iterator(folder_, error)) {
    const std::string name = item.path().filename().string();
    if (name.ends_with(kTemporarySuffix)) {
      fs::remove(item.path(), error);  // left by a write that never finished
      continue;
    }
    // Other files in the folder are left alone and not counted.
    if (!name.ends_with(kSuffix) || !item.is_regular_file(error)) continue;
    found.push_back({name, static_cast<std::size_t>(item.file_size(error)), item.last_write_time(error)});
  }
  // Oldest first, since each entry is pushed to the front: the newest ends up there and the oldest
  // at the back, where trimming starts.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.time < b.time; });
  for (auto& f : found) {
    entries_.push_front({f.name, f.size});
    index_[f.name] = entries_.begin();
    totalBytes_ += f.size;
  }
  // deleteFile wants the lock held. Trimming is needed here when the folder holds more than the
  // present limit allows.
  std::lock_guard lock(mutex_);
  while (totalBytes_ > byteLimit_ && !entries_.empty()) deleteFile(entries_.back().name);
}

fs::path DiskImageCache::pathFor(const std::string& key) const {
  return folder_ / (sha256Hex(key) + std::string(kSuffix));
}

std::optional<std::vector<std::uint8_t>> DiskImageCache::find(const std::string& key) {
  if (!usable_) return std::nullopt;
  const fs::path path = pathFor(key);
  const std::string name = path.filename().string();
  {
    std::lock_guard lock(mutex_);
    auto it = index_.find(name);
    if (it == index_.end()) return std::nullopt;
    // Moves the list node itself, so the iterator kept in the index stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
  }
  // Read without the lock, so a slow disk doesn't hold up other callers. If the file is evicted in
  // between, the read fails and counts as a miss.
  auto file = foundation::readFile(path);
  auto bytes = file ? decodeFile(*file, key) : std::nullopt;
  std::lock_guard lock(mutex_);
  if (!bytes) {
    deleteFile(name);
    return std::nullopt;
  }
  std::error_code error;
  fs::last_write_time(path, fs::file_time_type::clock::now(), error);  // the order of use, for the next scan
  return bytes;
}

bool DiskImageCache::insert(const std::string& key, std::span<const std::uint8_t> bytes) {
  if (!usable_) return false;
  const fs::path path = pathFor(key);
  const std::string name = path.filename().string();
  const std::string contents = encodeFile(key, bytes);
  if (contents.size() > byteLimit_) {
    // Drops what the key held before, so find doesn't go on giving the old bytes. The lock must
    // not be held yet, because remove takes it.
    remove(key);
    return false;
  }
  // Unique across the caches of this process and the processes sharing the folder.
  static std::atomic<std::uint64_t> nextTemporary{0};
  // In the same folder as the target, so the rename stays within one file system.
  const fs::path temporary = folder_ / (name + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(nextTemporary++) + std::string(kTemporarySuffix));
  std::error_code error;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  // From here the file and the index change as one step for other callers of this cache.
  std::lock_guard lock(mutex_);
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  // Without this, replacing a key would count its old size as well and leave a stale list entry.
  forgetLocked(name);
  entries_.push_front({name, contents.size()});
  index_[name] = entries_.begin();
  // The new entry is at the front and fits the limit by itself, so trimming from the back never
  // reaches it. With a limit of 100, adding 50 to entries of 30 and 60, the 60 being oldest, makes
  // 140; deleting the 60 leaves 80.
  totalBytes_ += contents.size();
  while (totalBytes_ > byteLimit_) deleteFile(entries_.back().name);
  return true;
}

void DiskImageCache::remove(const std::string& key) {
  if (!usable_) return;
  std::lock_guard lock(mutex_);
  // A key that isn't stored does no harm: there is nothing to forget, and a failed removal only
  // sets an error code.
  deleteFile(pathFor(key).filename().string());
}

std::size_t DiskImageCache::totalBytes() const {
  std::lock_guard lock(mutex_);
  return totalBytes_;
}

void DiskImageCache::forgetLocked(const std::string& name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  // The size is read through the index before the list entry it points to is erased.
  totalBytes_ -= it->second->size;
  entries_.erase(it->second);
  index_.erase(it);
}

void DiskImageCache::deleteFile(std::string name) {
  forgetLocked(name);
  std::error_code error;
  fs::remove(folder_ / name, error);
}

}  // namespace zorb::image
