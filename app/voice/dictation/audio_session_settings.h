// AudioSessionSettings: the shared audio session's category, mode and
// category options as read before a feature reconfigures the session, so it
// can put the category back afterwards.
//
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zorb::voice {

struct AudioSessionSettings {
  std::string category;
  std::string mode;
  std::uint32_t options = 0;
  friend bool operator==(const AudioSessionSettings&, const AudioSessionSettings&) = default;
};

}  // namespace zorb::voice
