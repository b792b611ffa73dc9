// Whether a failed span upload may be tried again: the batch then goes back
// into the span buffer; otherwise it is dropped.
//
// gRPC: every status except INVALID_ARGUMENT (3) and ALREADY_EXISTS (6).
// HTTP (a response without a gRPC status): not when the status text reads as
// a decimal integer (optional sign, then digits) from 400 to 499.
//
// Threading: pure functions.
// Example:
//   isRetryableGrpcStatus(14);          // true (UNAVAILABLE)
//   isRetryableHttpStatusText("404");   // false
#pragma once

#include <optional>
#include <string_view>

namespace zorb::telemetry {

bool isRetryableGrpcStatus(int code);
bool isRetryableHttpStatusText(std::optional<std::string_view> statusText);

}  // namespace zorb::telemetry
