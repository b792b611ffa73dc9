// The instant a birth year travels as: 2 January of that year, 00:00, in the
// Gregorian calendar and the device's current time zone (the second day keeps
// the year right in every time zone the server may read it in).
//
// Pure function; reads the process's time zone, so any thread.
//
//   request.mutable_birth_date()->set_seconds(birthDateSeconds(1990));
#pragma once

#include <cstdint>

namespace zorb::backend {

// Whole seconds since 1970 of 2 January `year`, 00:00 local time; 0 when the
// calendar cannot form that date.
std::int64_t birthDateSeconds(int year);

}  // namespace zorb::backend
