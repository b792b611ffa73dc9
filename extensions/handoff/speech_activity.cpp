/*
 * Writes and reads the voice-mode activity's state as JSON, reporting the first problem found as
 * text instead of throwing.
 */
#include "extensions/handoff/speech_activity.h"

#include <nlohmann/json.hpp>

namespace zorb::handoff {

std::string encodeSpeechContentState(const SpeechContentState& state) {
  // Written by hand so the keys keep their declared order.
  auto flag = [](bool value) { return value ? "true" : "false"; };
  return std::string("{\"speaking\":") + flag(state.speaking) + ",\"muted\":" + flag(state.muted) +
         ",\"deafened\":" + flag(state.deafened) + "}";
}

std::variant<SpeechContentState, std::string> decodeSpeechContentState(std::string_view json) {
  // With exceptions off, malformed input yields a discarded value, which has to be told apart
  // before the object check to get its own error text.
  const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::string("the activity state is not JSON");
  if (!document.is_object()) return std::string("the activity state is not an object");
  SpeechContentState state;
  // Keys are checked in this order, so if "muted" and "deafened" are both absent, the error names
  // "muted".
  for (auto [key, slot] : {std::pair{"speaking", &state.speaking}, std::pair{"muted", &state.muted},
                           std::pair{"deafened", &state.deafened}}) {
    const auto found = document.find(key);
    if (found == document.end()) return std::string("the activity state lacks \"") + key + "\"";
    if (!found->is_boolean()) return std::string("the activity state's \"") + key + "\" is not a boolean";
    *slot = found->get<bool>();
  }
  return state;
}

}  // namespace zorb::handoff
