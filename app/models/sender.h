// Sender: who wrote a message. Raw values: `user` is "human", `zorb` is the
// empty text.
//
// Plain value; equality and hashing by raw value.
//
//   auto sender = senderFromRawValue("human");          // Sender::user
//   Sender fromServer = senderFromResponse("assistant"); // Sender::zorb
#pragma once

#include <optional>
#include <string_view>

#include "app/models/hasher.h"

namespace zorb::models {

enum class Sender { user, zorb };

constexpr std::string_view rawValue(Sender sender) {
  return sender == Sender::user ? "human" : "";
}

// `user` for exactly "human", `zorb` for the empty text, none otherwise.
constexpr std::optional<Sender> senderFromRawValue(std::string_view raw) {
  if (raw == "human") return Sender::user;
  if (raw.empty()) return Sender::zorb;
  return std::nullopt;
}

// The response converter's rule: "human" is the user, any other text the assistant.
constexpr Sender senderFromResponse(std::string_view text) {
  return text == "human" ? Sender::user : Sender::zorb;
}

inline void hashSender(Hasher& h, Sender sender) { h.combine(rawValue(sender)); }

}  // namespace zorb::models
