/*
 * Checks number text against the JSON grammar in one pass and derives the normal form that
 * equality compares. The original text is stored beside it, so spelling survives and a double is
 * made only on request.
 */
#include "platform/foundation/decimal.h"

#include <cstdlib>

namespace zorb::foundation {
namespace {
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  Canonical c;
  if (i < text.size() && text[i] == '-') {
    c.negative = true;
    ++i;
  }
  std::string intDigits, fracDigits;
  if (i >= text.size() || !isDecimalDigit(text[i])) return std::nullopt;
  // Only one leading zero is consumed, so "01" stops at the "1" and fails the end-of-text check.
  if (text[i] == '0') {
    ++i;
  } else {
    while (i < text.size() && isDecimalDigit(text[i])) intDigits += text[i++];
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i >= text.size() || !isDecimalDigit(text[i])) return std::nullopt;
    while (i < text.size() && isDecimalDigit(text[i])) fracDigits += text[i++];
  }
  std::int64_t exp = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    if (i >= text.size() || !isDecimalDigit(text[i])) return std::nullopt;
    while (i < text.size() && isDecimalDigit(text[i])) {
      // Further exponent digits are checked but no longer added, which keeps exp from overflowing.
      if (exp < 1'000'000'000) exp = exp * 10 + (text[i] - '0');
      ++i;
    }
    if (negExp) exp = -exp;
  }
  if (i != text.size()) return std::nullopt;

  std::string all = intDigits + fracDigits;
  // "15e-1" gives digits "15" and exponent 2 - 1 = 1; "0.05" gives "5" and, after one leading
  // zero, exponent -1.
  std::int64_t exponent = static_cast<std::int64_t>(intDigits.size()) + exp;
  const std::size_t lead = all.find_first_not_of('0');
  if (lead == std::string::npos) {
    // Resetting everything drops the sign too, so "-0" equals "0".
    c = Canonical{};
  } else {
    exponent -= static_cast<std::int64_t>(lead);
    all.erase(0, lead);
    all.erase(all.find_last_not_of('0') + 1);
    c.digits = std::move(all);
    c.exponent = exponent;
  }
  return Decimal(std::move(c), std::string(text));
}

double Decimal::toDouble() const { return std::strtod(text_.c_str(), nullptr); }

}  // namespace zorb::foundation
