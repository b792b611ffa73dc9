// Exact arithmetic on the decimals of finance cards (prices and amounts),
// on GMP integers and rationals, never through a double: subtraction and
// comparison are exact, a quotient is carried as an exact rational and only
// then converted to a double, and rounding to whole numbers goes toward
// either infinity.
//
// Only decimals of a price's size take part: at most kMaxPriceDigits
// significant digits and a decimal exponent within ±kMaxPriceExponent
// (isPriceSized); decoding refuses others, so no arithmetic here ever
// expands a huge number.
//
// Pure functions; any thread.
//
//   Decimal change = decimalDifference(*Decimal::parse("103"), *Decimal::parse("100"));  // "3"
//   double ratio = decimalQuotient(change, *Decimal::parse("100"));                        // 0.03
#pragma once

#include <vector>

#include "platform/foundation/decimal.h"

namespace zorb::cards {

inline constexpr int kMaxPriceDigits = 40;
inline constexpr int kMaxPriceExponent = 40;

bool isPriceSized(const foundation::Decimal& value);

// a − b, exact.
foundation::Decimal decimalDifference(const foundation::Decimal& a, const foundation::Decimal& b);
// -1, 0 or 1 as a is below, equal to or above b.
int compareDecimals(const foundation::Decimal& a, const foundation::Decimal& b);
// a ÷ b divided exactly, then converted to the nearest double; not a number
// for b = 0 (nothing divides by zero).
double decimalQuotient(const foundation::Decimal& a, const foundation::Decimal& b);
// The whole number at or above (`up`) or at or below the value.
foundation::Decimal roundedToWhole(const foundation::Decimal& value, bool up);
// The nearest double of an exact value.
double decimalToDouble(const foundation::Decimal& value);

// A value axis over `values` (at least one), computed exactly: the raw
// step is the span over `targetIntervals`; the step is the first of the
// ascending `candidateSteps` not below it (the last when none reaches it);
// the bounds are the values' extremes rounded outwards to whole steps, and
// the upper bound moves up until the axis spans `minimumIntervals` steps.
// Only the results become doubles.
struct DecimalAxisBounds {
  double lower = 0;
  double upper = 0;
  double step = 0;
};
DecimalAxisBounds decimalAxisBounds(const std::vector<foundation::Decimal>& values,
                                    const std::vector<foundation::Decimal>& candidateSteps,
                                    const foundation::Decimal& targetIntervals,
                                    const foundation::Decimal& minimumIntervals);

}  // namespace zorb::cards
