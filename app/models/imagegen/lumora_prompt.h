// LumoraPrompt: one prompt of the image feed: its identity on this device,
// the spoken text it came from, the prompt text, the settings sent with it and
// the server's confirmation of a spoken prompt.
//
// Plain value. Equal when `localID`, `prompt` and `properties` are equal
// (`utterance` and `confirmation` take no part); the hash covers `prompt`
// and `properties` only, so equal prompts hash alike.
//
//   auto prompt = LumoraPrompt::makeEmpty();
//   prompt.prompt = "a lighthouse at dusk";
#pragma once

#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "app/models/imagegen/lumora_properties.h"

namespace zorb::imagegen {

struct LumoraPrompt {
  std::string localID;
  std::string utterance;
  std::string prompt;
  std::optional<LumoraProperties> properties;
  std::optional<std::string> confirmation;

  // A new UUID as local id, empty texts, no confirmation, and default
  // properties present (empty flags, every boolean false).
  static LumoraPrompt makeEmpty();

  friend bool operator==(const LumoraPrompt& a, const LumoraPrompt& b) {
    return a.localID == b.localID && a.prompt == b.prompt && a.properties == b.properties;
  }
  void hashInto(models::Hasher& h) const {
    h.combine(prompt);
    h.combine(properties);
  }
};

}  // namespace zorb::imagegen
