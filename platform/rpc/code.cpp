/*
 * Turns status codes into names and wire numbers into codes, with `unknown` standing in for values
 * outside the range.
 */
#include "platform/rpc/code.h"

#include <array>

namespace zorb::rpc {

namespace {
// Indexed by the code's number, so the order must follow the enum: entry 14 is "unavailable".
constexpr std::array<std::string_view, 17> kNames = {
    "ok",        "canceled",           "unknown",         "invalid_argument", "deadline_exceeded",
    "not_found", "already_exists",     "permission_denied", "resource_exhausted",
    "failed_precondition", "aborted",  "out_of_range",    "unimplemented",    "internal",
    "unavailable", "data_loss",        "unauthenticated",
};
}  // namespace

std::string_view codeName(Code code) {
  const int n = static_cast<int>(code);
  return n >= 0 && n < static_cast<int>(kNames.size()) ? kNames[n] : kNames[2];
}

Code codeFromNumber(int number) {
  return number >= 0 && number <= 16 ? static_cast<Code>(number) : Code::unknown;
}

}  // namespace zorb::rpc
