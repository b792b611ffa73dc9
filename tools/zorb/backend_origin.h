// The backend a job runs against, as given on the command line: an http or
// https origin (scheme, host and an optional port; no user, path, query or
// fragment).
//
// Pure functions; any thread.
//
//   Result<BackendOrigin> origin = parseBackendOrigin("http://127.0.0.1:8080");
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::tools {

// A backend's origin: "http" or "https", a host and a port (80 or 443 when
// the URL names none).
struct BackendOrigin {
  std::string scheme;
  std::string host;
  int port = 0;
  // The URL as it was given, to name it in messages.
  std::string given;

  // "<scheme>://<host>", the host bracketed when it is an IPv6 address.
  std::string base() const;
};

// The origin of `url`, or a usage error saying why it is not one.
Result<BackendOrigin> parseBackendOrigin(std::string_view url);

}  // namespace zorb::tools
