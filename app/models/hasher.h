// Hasher: feeds values into one 64-bit hash, in the order a record lists them.
//
// Records of the app models expose `void hashInto(Hasher&) const`, which feeds
// the fields their hashing covers; `hashOf(value)` runs a fresh hasher over one
// value. Absent optionals feed a marker distinct from any present value, so an
// absent field never hashes like a present one. Doubles are fed by value, with
// -0.0 folded onto 0.0 so that equal numbers hash alike.
//
// Not thread-safe; a hasher is a short-lived local value.
//
//   Hasher h;
//   h.combine(post.postId);
//   std::size_t bucket = h.finalize();
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/foundation/date.h"

namespace zorb::models {

class Hasher {
 public:
  void combineBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      state_ ^= bytes[i];
      state_ *= 0x100000001b3ULL;
    }
  }

  void combine(std::string_view text) {
    combineInteger(text.size());
    combineBytes(text.data(), text.size());
  }
  void combine(const std::string& text) { combine(std::string_view(text)); }
  void combine(const char* text) { combine(std::string_view(text)); }
  void combine(bool value) { combineInteger(value ? 1u : 0u); }
  void combine(double value) {
    if (value == 0.0) value = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    combineInteger(bits);
  }

  void combine(foundation::Date date) { combine(date.timeIntervalSinceReferenceDate()); }

  template <typename T>
    requires std::is_integral_v<T>
  void combine(T value) {
    combineInteger(static_cast<std::uint64_t>(value));
  }

  template <typename T>
    requires requires(const T& v, Hasher& h) { v.hashInto(h); }
  void combine(const T& value) {
    value.hashInto(*this);
  }

  template <typename T>
  void combine(const std::optional<T>& value) {
    if (!value) {
      combineInteger(0u);
      return;
    }
    combineInteger(1u);
    combine(*value);
  }

  template <typename T>
  void combine(const std::vector<T>& values) {
    combineInteger(values.size());
    for (const auto& v : values) combine(v);
  }

  std::size_t finalize() const {
    std::uint64_t x = state_;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }

 private:
  void combineInteger(std::uint64_t value) { combineBytes(&value, sizeof value); }

  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

template <typename T>
std::size_t hashOf(const T& value) {
  Hasher h;
  h.combine(value);
  return h.finalize();
}

// std::hash adaptor for records with hashInto, for unordered containers.
template <typename T>
struct HashInto {
  std::size_t operator()(const T& value) const { return hashOf(value); }
};

}  // namespace zorb::models
