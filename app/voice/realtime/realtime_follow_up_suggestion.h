// FollowUpSuggestion: a suggested next prompt of a realtime reply, one entry
// of "follow_ups" in "response.zorb.output": {"label": <text>,
// "properties": {"followUpType": <text>}}, both keys required (a missing one
// fails the whole event).
//
// Shared by reference: events and their copies hold the suggestions through
// shared pointers. Two suggestions are equal when their labels and their
// properties' types are equal.
//
//   auto s = std::make_shared<FollowUpSuggestion>("Tell me more", std::make_shared<FollowUpProperties>("autoplay"));
#pragma once

#include <memory>
#include <string>

#include "app/voice/realtime/follow_up_properties.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

class FollowUpSuggestion {
 public:
  FollowUpSuggestion() : properties(std::make_shared<FollowUpProperties>()) {}
  FollowUpSuggestion(std::string l, std::shared_ptr<FollowUpProperties> p)
      : properties(std::move(p)), label(std::move(l)) {}

  std::shared_ptr<FollowUpProperties> properties;
  std::string label;

  static std::shared_ptr<FollowUpSuggestion> decodeShared(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const FollowUpSuggestion& a, const FollowUpSuggestion& b) {
    const std::string none;
    const std::string& ta = a.properties ? a.properties->followUpType : none;
    const std::string& tb = b.properties ? b.properties->followUpType : none;
    return ta == tb && a.label == b.label;
  }
};

}  // namespace zorb::voice

template <>
struct zorb::foundation::JsonCoding<std::shared_ptr<zorb::voice::FollowUpSuggestion>> {
  static std::shared_ptr<zorb::voice::FollowUpSuggestion> decode(const Decoder& d);
  // Null writes null.
  static void encode(Encoder& e, const std::shared_ptr<zorb::voice::FollowUpSuggestion>& v);
};
