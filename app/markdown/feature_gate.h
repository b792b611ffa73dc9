// FeatureGate: asks whether a remote feature gate is on for the current user,
// by the gate's name ("ios_show_inline_cards", ...). The markdown stages ask
// it afresh each time they reach a gated step and keep no copy of the answer.
//
// Callable from any thread. An empty FeatureGate answers every gate "off".
//
//   FeatureGate gate = [&](std::string_view name) { return flags.isOn(name); };
#pragma once

#include <functional>
#include <string_view>

namespace zorb::markdown {

using FeatureGate = std::function<bool(std::string_view gateName)>;

inline bool isGateOn(const FeatureGate& gate, std::string_view name) { return gate && gate(name); }

}  // namespace zorb::markdown
