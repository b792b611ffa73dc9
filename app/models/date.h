// Date in the models: the platform's instant (seconds since 2001-01-01 UTC),
// plus the conversion of wire timestamps.
//
//   Date created = dateFromTimestamp(seconds, nanos);
#pragma once

#include <cstdint>

#include "platform/foundation/date.h"

namespace zorb::models {

using Date = foundation::Date;

// A wire timestamp, seconds plus nanoseconds since 1970-01-01 UTC; an unset
// timestamp reads as zero.
constexpr Date dateFromTimestamp(std::int64_t seconds, std::int32_t nanos) {
  return Date::fromUnixSeconds(static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9);
}

}  // namespace zorb::models
