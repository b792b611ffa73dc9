// Uuid: a 128-bit universally unique identifier, written as 36 characters of
// upper-case hex with hyphens ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), the
// form the app uses for the ids it makes up.
//
// random() makes a version-4 UUID from the system's secure random source.
// parse() accepts upper- or lower-case hex in the hyphenated form only.
// A plain value; random() may be called from any thread.
//
// Example:
//   std::string id = Uuid::random().uuidString();
//   std::optional<Uuid> same = Uuid::parse(lowercase(id));
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::foundation {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID (all zero).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  static Uuid random();
  static std::optional<Uuid> parse(std::string_view text);

  std::string uuidString() const;
  const Bytes& bytes() const { return bytes_; }

  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace zorb::foundation
