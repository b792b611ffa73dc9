// CircularBuffer: a lock-protected ring of float samples keeping the newest
// `capacity` of them. Its store grows with what is written, up to
// `capacity`: a ring sized for a minute holds no more than the seconds
// written to it (nothing before the first write).
//
// Threading: every method may be called from any thread (the microphone's
// capture thread writes while the main loop reads and clears).
//   CircularBuffer ring(1442048, 24000);
//   ring.write(chunk);
//   auto held = ring.readAll();  // oldest first
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace zorb::companions {

class CircularBuffer {
 public:
  CircularBuffer(std::int64_t capacity, double sampleRate) : capacity_(capacity), sampleRate_(sampleRate) {}

  std::int64_t count() const;
  void clear();
  // Appends; the oldest samples make room.
  void write(std::span<const float> samples);
  // Every sample held, oldest first.
  std::vector<float> readAll() const;
  // Samples the store has room for now (at most `capacity`).
  std::size_t storeSize() const;

  std::int64_t capacity() const { return capacity_; }
  double sampleRate() const { return sampleRate_; }

 private:
  // Makes the store hold slots [0, end), growing it at least twofold.
  void growTo(std::int64_t end);

  mutable std::mutex lock_;
  std::vector<float> array_;
  std::int64_t readIndex_ = 0;
  std::int64_t writeIndex_ = 0;
  std::int64_t capacity_;
  double sampleRate_;
};

}  // namespace zorb::companions
