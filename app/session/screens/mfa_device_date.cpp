/*
 * Formats a time as a short date in the local zone, with a fixed English month table that no
 * locale setting changes.
 */
#include "app/session/screens/mfa_device_date.h"

#include <ctime>

namespace zorb::session::screens {

std::string mediumDate(std::int64_t secondsSince1970) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  localtime_r(&t, &parts);
  // tm_mon counts from 0 and tm_year from 1900: 2, 3 and 125 give "Mar 3, 2025".
  return std::string(kMonths[parts.tm_mon]) + " " + std::to_string(parts.tm_mday) + ", " +
         std::to_string(parts.tm_year + 1900);
}

}  // namespace zorb::session::screens
