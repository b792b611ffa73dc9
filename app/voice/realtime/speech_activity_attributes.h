// SpeechActivityAttributes: the attribute type of the voice-mode Live
// Activity, shared with the widget extension, which draws the activity from
// the same files.
//
// The attributes themselves carry nothing: they write an empty JSON object
// and read from anything. The dynamic `ContentState` has three Booleans,
// written in this order under "speaking", "muted" and "deafened", all three
// required when read (a missing key or another type fails); extra keys are
// ignored. The app writes `speaking` false in every state it makes. Equality
// and hashing cover the three fields in order.
//
// Plain values; any thread.
//
//   SpeechActivityAttributes::ContentState state{.speaking = false, .muted = true, .deafened = false};
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct SpeechActivityAttributes {
  static constexpr std::string_view kActivityType = "SpeechActivityAttributes";

  struct ContentState {
    bool speaking = false;
    bool muted = false;
    bool deafened = false;

    static ContentState decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;

    friend bool operator==(const ContentState&, const ContentState&) = default;
    std::size_t hashValue() const;
  };

  static SpeechActivityAttributes decode(const foundation::Decoder&) { return {}; }
  // An empty object.
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const SpeechActivityAttributes&, const SpeechActivityAttributes&) = default;
};

}  // namespace zorb::voice
