// URL loading errors: the error values the URL session fails with, one code
// per cause, in the platform's numbering, under the domain "URLError".
//
// Plain values.
//
//   if (isUrlError(error, UrlErrorCode::timedOut)) retryLater();
#pragma once

#include <string>

#include "platform/runtime/result.h"

namespace zorb::http {

inline constexpr const char* kUrlErrorDomain = "URLError";

enum class UrlErrorCode : int {
  unknown = -1,
  cancelled = -999,
  badURL = -1000,
  timedOut = -1001,
  unsupportedURL = -1002,
  cannotFindHost = -1003,
  cannotConnectToHost = -1004,
  networkConnectionLost = -1005,
  httpTooManyRedirects = -1007,
  badServerResponse = -1011,
  appTransportSecurityRequiresSecureConnection = -1022,
  dataLengthExceedsMaximum = -1103,
  secureConnectionFailed = -1200,
};

inline Error urlError(UrlErrorCode code, std::string message = {}) {
  return Error(kUrlErrorDomain, std::move(message), static_cast<int>(code));
}

inline bool isUrlError(const Error& error, UrlErrorCode code) {
  return error.domain() == kUrlErrorDomain && error.code() == static_cast<int>(code);
}

}  // namespace zorb::http
