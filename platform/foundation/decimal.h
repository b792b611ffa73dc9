// Decimal: an exact decimal number kept as its original JSON number text.
//
// Amounts such as prices must not pass through a double ("0.1" stays "0.1",
// "12345678901234567890.25" keeps every digit). Equality compares numeric
// value ("1.50" == "1.5" == "15e-1"); text() returns the text as read.
// A plain value; safe to copy across threads.
//
// Example:
//   std::optional<Decimal> price = Decimal::parse("19.990");
//   price->text();      // "19.990"
//   price->toDouble();  // 19.99
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorb::foundation {

class Decimal {
 public:
  Decimal() : Decimal(Canonical{}, "0") {}

  // No value unless the text is a JSON number ("-12.5e3"; no leading "+",
  // no leading zeros, no bare ".5").
  static std::optional<Decimal> parse(std::string_view text);

  const std::string& text() const { return text_; }
  double toDouble() const;

  // Numeric equality; the spelling of the text does not matter.
  friend bool operator==(const Decimal& a, const Decimal& b) {
    return a.canonical_.negative == b.canonical_.negative && a.canonical_.digits == b.canonical_.digits &&
           a.canonical_.exponent == b.canonical_.exponent;
  }

 private:
  // value = (negative ? -1 : 1) * 0.digits * 10^exponent, digits without
  // leading or trailing zeros; zero is digits "" with exponent 0, never negative.
  struct Canonical {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
  };
  Decimal(Canonical canonical, std::string text) : canonical_(std::move(canonical)), text_(std::move(text)) {}

  Canonical canonical_;
  std::string text_;
};

}  // namespace zorb::foundation
