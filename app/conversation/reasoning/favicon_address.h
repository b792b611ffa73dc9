// The favicon address of a web page: the favicon service's
// "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL" with the
// page address as its `url` value and always size 256.
//
// The page address is percent-encoded (all but the unreserved characters),
// so its own "&", "=" or "#" stay inside the `url` value instead of
// rewriting the request.
//
// Pure; any thread.
//
//   faviconAddress("https://icons.example", "https://a.example/?q=1&b=2");
//   // "https://icons.example/faviconV2?...&url=https%3A%2F%2Fa.example%2F%3Fq%3D1%26b%3D2&size=256"
#pragma once

#include <string>
#include <string_view>

namespace zorb::conversation {

// `serviceOrigin` is a setting ("https://host", no trailing "/").
std::string faviconAddress(std::string_view serviceOrigin, std::string_view pageAddress);

}  // namespace zorb::conversation
