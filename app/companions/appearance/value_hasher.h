// ValueHasher: combines the members of a value into one hash, in the order
// they are fed (FNV-1a over their bytes). Doubles go in as bit patterns with
// -0 as +0, so values that compare equal hash equally; an optional goes in
// as a presence flag (0 or 1) followed by its value.
//
// Plain value; any thread.
//   ValueHasher h; h.addText(id); h.addOptionalText(prompt); ...; h.value();
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::companions {

class ValueHasher {
 public:
  void addBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      state_ ^= bytes[i];
      state_ *= 1099511628211ull;
    }
  }
  void addInteger(std::uint64_t value) { addBytes(&value, sizeof value); }
  void addDouble(double value) { addInteger(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value)); }
  // The length first, so that ("ab","c") and ("a","bc") differ.
  void addText(std::string_view text) {
    addInteger(text.size());
    addBytes(text.data(), text.size());
  }
  void addFlag(bool present) { addInteger(present ? 1 : 0); }
  // Its presence flag, then its text when there is one.
  void addOptionalText(const std::optional<std::string>& text) {
    addFlag(text.has_value());
    if (text) addText(std::string_view(*text));
  }

  std::size_t value() const { return static_cast<std::size_t>(state_); }

 private:
  std::uint64_t state_ = 14695981039346656037ull;
};

}  // namespace zorb::companions
