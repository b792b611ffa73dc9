// FollowUpProperties: the "properties" of a follow-up suggestion in a
// realtime reply: one required key, "followUpType".
//
// Shared by reference (every copy of a suggestion list holds the same
// objects); equality compares `followUpType`, not identity.
//
//   auto p = std::make_shared<FollowUpProperties>("autoplay");
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

class FollowUpProperties {
 public:
  FollowUpProperties() = default;
  explicit FollowUpProperties(std::string type) : followUpType(std::move(type)) {}

  std::string followUpType;

  static FollowUpProperties decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const FollowUpProperties&, const FollowUpProperties&) = default;
};

}  // namespace zorb::voice
