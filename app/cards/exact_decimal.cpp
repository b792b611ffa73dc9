/*
 * Does decimal arithmetic by reading each number's text into an integer mantissa and a power of
 * ten. Differences stay in that form and go back to text through fromScaled; comparison, division,
 * rounding and axis bounds turn it into a GMP rational first. Doubles appear at the very end,
 * through nearestDouble. The functions expand powers of ten in full, so isPriceSized has to pass
 * on a value before it reaches the others.
 */
#include "app/cards/exact_decimal.h"

#include <gmpxx.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace zorb::cards {

namespace {

// value = mantissa × 10^exponent.
struct Scaled {
  // Carries the sign. As built by scaled(), it has no trailing zeros, and zero is held as 0 with
  // exponent 0.
  mpz_class mantissa;
  long exponent = 0;
};

// Reads a JSON number text (Decimal keeps only valid ones).
Scaled scaled(const foundation::Decimal& value) {
  // For "-12.50e3" the digits are 1250 and the exponent is -2 + 3 = 1; dropping the trailing zero
  // gives 125 and 2, and the sign comes last: -125 × 10^2.
  const std::string& text = value.text();
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  std::string digits;
  long exponent = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits.push_back(text[i]);
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits.push_back(text[i]);
      --exponent;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) exponent += std::strtol(text.c_str() + i + 1, nullptr, 10);
  // Leading zeros change nothing; trailing zeros move into the exponent.
  const std::size_t first = digits.find_first_not_of('0');
  // Returning before the sign is applied makes "-0.00" plain zero, and drops whatever exponent the
  // text had.
  if (first == std::string::npos) return {mpz_class(0), 0};
  digits.erase(0, first);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  Scaled out{mpz_class(digits, 10), exponent};
  if (negative) out.mantissa = -out.mantissa;
  return out;
}

// n must not be negative, as the cast would turn it into an enormous power. Callers pass a checked
// or negated exponent, or a difference from the smaller one.
mpz_class powerOfTen(long n) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
  return p;
}

mpq_class rational(const Scaled& s) {
  if (s.exponent >= 0) return mpq_class(s.mantissa * powerOfTen(s.exponent));
  // GMP expects rationals in lowest terms for arithmetic and comparison, and this constructor does
  // not reduce: 25/100 must become 1/4.
  mpq_class q(s.mantissa, powerOfTen(-s.exponent));
  q.canonicalize();
  return q;
}

// The JSON number text of mantissa × 10^exponent, without an exponent part.
foundation::Decimal fromScaled(const mpz_class& mantissa, long exponent) {
  const bool negative = mantissa < 0;
  std::string digits = mpz_class(abs(mantissa)).get_str(10);
  std::string text;
  if (exponent >= 0) {
    // Zero is kept as a single digit, since appended zeros would give "000", which is not a JSON
    // number.
    text = digits == "0" ? digits : digits + std::string(static_cast<std::size_t>(exponent), '0');
  } else {
    const auto fraction = static_cast<std::size_t>(-exponent);
    // Pads so that at least one digit stays before the point: 5 with exponent -3 becomes "0005",
    // then "0.005".
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
    text = digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
    // No trailing zeros in the fraction, and no bare point.
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (negative && text != "0") text.insert(0, "-");
  return foundation::Decimal::parse(text).value_or(foundation::Decimal());
}

}  // namespace

bool isPriceSized(const foundation::Decimal& value) {
  const std::string& text = value.text();
  // Counted on the text first, so a number of thousands of digits or a
  // huge exponent is refused before any big number is made.
  std::size_t digits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) digits += (text[i] >= '0' && text[i] <= '9');
  // The limit of 160 digits is looser than the real one because padding zeros are still counted
  // here; significant digits are checked below.
  if (digits > 2 * static_cast<std::size_t>(kMaxPriceDigits + kMaxPriceExponent)) return false;
  if (i < text.size()) {
    const std::string exponentText = text.substr(i + 1);
    // Six characters, sign included, keep the exponent within 999999, which strtol reads without
    // overflow. The power itself is not expanded here.
    if (exponentText.size() > 6) return false;
  }
  const Scaled s = scaled(value);
  if (s.mantissa == 0) return true;
  const std::size_t significant = mpz_class(abs(s.mantissa)).get_str(10).size();
  if (significant > static_cast<std::size_t>(kMaxPriceDigits)) return false;
  // The place of the leading digit: 123.45 is 12345 with exponent -2, so 5 - 2 = 3 digits before
  // the point. Checking both ends bounds large and small values alike.
  const long magnitude = s.exponent + static_cast<long>(significant);
  return magnitude <= kMaxPriceExponent && s.exponent >= -kMaxPriceExponent;
}

foundation::Decimal decimalDifference(const foundation::Decimal& a, const foundation::Decimal& b) {
  Scaled x = scaled(a);
  Scaled y = scaled(b);
  // Taking the smaller exponent keeps both scale factors whole. For 1.5 - 0.25 it is -2, so 150 -
  // 25 = 125, which is 1.25.
  const long exponent = std::min(x.exponent, y.exponent);
  const mpz_class difference = x.mantissa * powerOfTen(x.exponent - exponent) - y.mantissa * powerOfTen(y.exponent - exponent);
  return fromScaled(difference, exponent);
}

int compareDecimals(const foundation::Decimal& a, const foundation::Decimal& b) {
  const int c = cmp(rational(scaled(a)), rational(scaled(b)));
  // GMP promises only the sign of its result, so it is reduced to -1, 0 or 1 here.
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

// The nearest double of a rational: mpq's own conversion truncates, so the
// value goes through a wide float and its digits are rounded once by strtod.
double nearestDouble(const mpq_class& quotient) {
  const mpf_class wide(quotient, 256);
  mp_exp_t exponent = 0;
  // The digits come back without a point, which is understood to stand before the first one: 0.03
  // gives "3" and exponent -1, rebuilt below as "0.3e-1". Zero gives an empty string.
  std::string digits = wide.get_str(exponent, 10, 40);
  if (digits.empty()) return 0;
  const bool negative = digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const std::string text = std::string(negative ? "-" : "") + "0." + digits + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

double decimalQuotient(const foundation::Decimal& a, const foundation::Decimal& b) {
  const mpq_class divisor = rational(scaled(b));
  // Must come before the division, because GMP treats a zero divisor as a fatal error.
  if (divisor == 0) return std::numeric_limits<double>::quiet_NaN();
  return nearestDouble(rational(scaled(a)) / divisor);
}

foundation::Decimal roundedToWhole(const foundation::Decimal& value, bool up) {
  const mpq_class q = rational(scaled(value));
  mpz_class whole;
  // Ceiling and floor, not away from or toward zero: -2.5 gives -2 with `up` and -3 without.
  if (up) {
    mpz_cdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  } else {
    mpz_fdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  }
  return fromScaled(whole, 0);
}

double decimalToDouble(const foundation::Decimal& value) { return decimalQuotient(value, foundation::Decimal::parse("1").value()); }

// For values 101 and 109, steps 1, 2 and 5, and a target of 4, the raw step is 8 / 4 = 2, so the
// step is 2 and the bounds are 100 and 110, five intervals. A minimum of 6 would lift the upper
// bound to 112.
DecimalAxisBounds decimalAxisBounds(const std::vector<foundation::Decimal>& values,
                                    const std::vector<foundation::Decimal>& candidateSteps,
                                    const foundation::Decimal& targetIntervals,
                                    const foundation::Decimal& minimumIntervals) {
  if (values.empty() || candidateSteps.empty()) return {};
  mpq_class low = rational(scaled(values.front()));
  mpq_class high = low;
  for (const foundation::Decimal& v : values) {
    const mpq_class q = rational(scaled(v));
    if (q < low) low = q;
    if (q > high) high = q;
  }
  const mpq_class target = rational(scaled(targetIntervals));
  // A target of zero or below cannot divide, so the whole span serves as the raw step.
  const mpq_class raw = target > 0 ? mpq_class((high - low) / target) : mpq_class(high - low);
  mpq_class step = rational(scaled(candidateSteps.back()));
  for (const foundation::Decimal& c : candidateSteps) {
    const mpq_class q = rational(scaled(c));
    if (q >= raw) {
      step = q;
      break;
    }
  }
  // A step of zero or below would divide by zero: the axis is the values' span.
  if (step <= 0) return {nearestDouble(low), nearestDouble(high), 0};
  auto wholeSteps = [&](const mpq_class& v, bool up) {
    const mpq_class q = v / step;
    mpz_class whole;
    if (up) {
      mpz_cdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    } else {
      mpz_fdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    }
    return whole;
  };
  const mpq_class lower = mpq_class(wholeSteps(low, false)) * step;
  mpq_class upper = mpq_class(wholeSteps(high, true)) * step;
  const mpq_class intervals = (upper - lower) / step;
  const mpq_class minimum = rational(scaled(minimumIntervals));
  // Also gives equal values an axis: two values of 100 on a step of 5 start with both bounds at
  // 100, and a minimum of 4 moves the upper one to 120.
  if (intervals < minimum) upper += (minimum - intervals) * step;
  return {nearestDouble(lower), nearestDouble(upper), nearestDouble(step)};
}

}  // namespace zorb::cards
