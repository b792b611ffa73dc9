// Header maps as calls send and receive them: a name maps to a list of values.
//
// Names are lower-case on the wire (HTTP/2 requires it); `normalizedHeaders`
// folds names to lower case and merges the values of names that differ only in
// case, keeping their order. Pure functions; usable from any thread.
//
//   rpc::Headers h{{"User-Agent", {"ZorbApp/55"}}};
//   h = rpc::normalizedHeaders(std::move(h));   // {"user-agent": {"ZorbApp/55"}}
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::rpc {

using Headers = std::map<std::string, std::vector<std::string>>;

// ASCII lower case of a header name.
std::string lowerCaseHeaderName(std::string_view name);

// The same headers with lower-case names; values of names equal up to case are
// joined in map order.
Headers normalizedHeaders(Headers headers);

// The first value of `name` (looked up exactly), or nullptr when absent or empty.
const std::string* firstHeaderValue(const Headers& headers, std::string_view name);

}  // namespace zorb::rpc
