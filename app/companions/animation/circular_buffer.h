// CircularBuffer: a lock-protected ring of float samples keeping the newest
// `capacity` of them.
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
  CircularBuffer(std::int64_t capacity, double sampleRate)
      : array_(static_cast<std::size_t>(capacity), 0.0f), capacity_(capacity), sampleRate_(sampleRate) {}

  std::int64_t count() const;
  void clear();
  // Appends; the oldest samples make room.
  void write(std::span<const float> samples);
  // Every sample held, oldest first.
  std::vector<float> readAll() const;

  std::int64_t capacity() const { return capacity_; }
  double sampleRate() const { return sampleRate_; }

 private:
  mutable std::mutex lock_;
  std::vector<float> array_;
  std::int64_t readIndex_ = 0;
  std::int64_t writeIndex_ = 0;
  std::int64_t capacity_;
  double sampleRate_;
};

}  // namespace zorb::companions
