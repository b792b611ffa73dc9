/*
 * Holds the check that guards dynamic-config decoding and the text form used in its log lines.
 */
#include "app/models/json_records.h"

#include <cmath>

namespace zorb::models {

namespace {
// Recurses through arrays and objects. JSON has no spelling for NaN or infinity, so one such
// number at any depth rejects the whole value; empty containers pass.
bool allNumbersFinite(const Json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& child : value) {
      if (!allNumbersFinite(child)) return false;
    }
  }
  return true;
}
}  // namespace

bool isValidJSONObject(const Json& value) { return value.is_object() && allNumbersFinite(value); }

// Invalid UTF-8 is replaced instead of throwing, so logging a bad value cannot itself fail.
std::string describeJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zorb::models
