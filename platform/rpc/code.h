// The seventeen status codes of an RPC call, numbered as on the wire (0..16).
//
// Pure values; usable from any thread.
//
//   rpc::Code c = rpc::codeFromNumber(14);   // Code::unavailable
//   std::string_view n = rpc::codeName(c);   // "unavailable"
#pragma once

#include <string_view>

namespace zorb::rpc {

enum class Code : int {
  ok = 0,
  canceled = 1,
  unknown = 2,
  invalidArgument = 3,
  deadlineExceeded = 4,
  notFound = 5,
  alreadyExists = 6,
  permissionDenied = 7,
  resourceExhausted = 8,
  failedPrecondition = 9,
  aborted = 10,
  outOfRange = 11,
  unimplemented = 12,
  internal = 13,
  unavailable = 14,
  dataLoss = 15,
  unauthenticated = 16,
};

// The code's snake_case name as the Connect protocol writes it ("invalid_argument").
std::string_view codeName(Code code);

// The code with the given wire number; numbers outside 0..16 give `unknown`.
Code codeFromNumber(int number);

inline int codeNumber(Code code) { return static_cast<int>(code); }

}  // namespace zorb::rpc
