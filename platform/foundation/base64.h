// Base64 (standard alphabet, "=" padding) and lower-case hex text for bytes.
//
// Pure functions; safe on any thread. Decoding rejects anything that is not
// canonical padded base64 (wrong length, stray characters, bad padding), so a
// corrupt value is reported instead of silently turning into other bytes.
//
// Example:
//   std::string text = base64Encode(bytes);
//   std::optional<Data> back = base64Decode(text);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::foundation {

// Raw bytes, as the app's "data" values.
using Data = std::vector<std::uint8_t>;

std::string base64Encode(std::span<const std::uint8_t> bytes);
inline std::string base64Encode(std::string_view bytes) {
  return base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}
std::optional<Data> base64Decode(std::string_view text);

std::string hexEncode(std::span<const std::uint8_t> bytes);
// Accepts upper- and lower-case digits; an odd length or a non-hex character gives no value.
std::optional<Data> hexDecode(std::string_view text);

}  // namespace zorb::foundation
