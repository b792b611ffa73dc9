// The share id of a conversation share link: the path component after
// "/share/" or "/s/" of a link on the product's web host; nothing for any
// other link (another host, another path, no id).
//
// Pure function; any thread.
//
//   shareLinkID("https://zorb.example/share/abc", "zorb.example");  // "abc"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorb::shell {

std::optional<std::string> shareLinkID(std::string_view link, std::string_view webHost);

}  // namespace zorb::shell
