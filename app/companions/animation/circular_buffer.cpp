/*
 * Keeps two running counters whose difference is the number of samples held and whose value modulo
 * the capacity is a slot. write advances the write counter and pushes the read counter on when
 * space runs out; readAll moves neither, so samples stay until clear or newer ones remove them.
 * The public methods here take the lock, and growTo relies on write already holding it.
 */
#include "app/companions/animation/circular_buffer.h"

#include <algorithm>

namespace zorb::companions {

std::int64_t CircularBuffer::count() const {
  std::lock_guard guard(lock_);
  return writeIndex_ - readIndex_;
}

void CircularBuffer::clear() {
  std::lock_guard guard(lock_);
  readIndex_ = writeIndex_ = 0;
}

std::size_t CircularBuffer::storeSize() const {
  std::lock_guard guard(lock_);
  return array_.size();
}

void CircularBuffer::growTo(std::int64_t end) {
  const auto size = static_cast<std::int64_t>(array_.size());
  if (end <= size) return;
  array_.resize(static_cast<std::size_t>(std::min(capacity_, std::max(end, 2 * size))), 0.0f);
}

void CircularBuffer::write(std::span<const float> samples) {
  std::lock_guard guard(lock_);
  const auto n = static_cast<std::int64_t>(samples.size());
  if (n == 0 || capacity_ == 0) return;
  // Until the ring first wraps, sample k sits in slot k: the store need
  // only reach the last slot written.
  growTo(std::min(capacity_, writeIndex_ + n));
  // Only the last capacity_ samples can survive, so they fill the ring from slot 0 and the
  // counters restart as a full ring.
  if (n >= capacity_) {
    std::copy(samples.end() - capacity_, samples.end(), array_.begin());
    readIndex_ = 0;
    writeIndex_ = capacity_;
    return;
  }
  const std::int64_t free = capacity_ - (writeIndex_ - readIndex_);
  // With capacity 8, 6 samples held from slot 0 and 4 arriving, readIndex_ moves to 2; two samples
  // go to slots 6 and 7, the other two to slots 0 and 1.
  if (n > free) readIndex_ += n - free;
  const std::int64_t slot = writeIndex_ % capacity_;
  const std::int64_t first = std::min(n, capacity_ - slot);
  std::copy(samples.begin(), samples.begin() + first, array_.begin() + slot);
  std::copy(samples.begin() + first, samples.end(), array_.begin());
  writeIndex_ += n;
}

std::vector<float> CircularBuffer::readAll() const {
  std::lock_guard guard(lock_);
  const std::int64_t held = writeIndex_ - readIndex_;
  // Also covers a capacity of 0, where the modulo below would divide by zero.
  if (held == 0) return {};
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(held));
  const std::int64_t slot = readIndex_ % capacity_;
  const std::int64_t first = std::min(held, capacity_ - slot);
  out.insert(out.end(), array_.begin() + slot, array_.begin() + slot + first);
  out.insert(out.end(), array_.begin(), array_.begin() + (held - first));
  return out;
}

}  // namespace zorb::companions
