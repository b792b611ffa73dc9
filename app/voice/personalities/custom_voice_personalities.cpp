/*
 * Reads and writes the whole list as one JSON text. Both load and save judge the stored text with
 * decodeList, so what load reports as unreadable is also what save copies aside before replacing
 * it.
 */
#include "app/voice/personalities/custom_voice_personalities.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/user_defaults.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::voice {

namespace {

// The list, or none when the text is not a list of personalities.
std::optional<std::vector<models::VoicePersonality>> decodeList(const std::string& text) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of
  // throwing.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  std::vector<models::VoicePersonality> out;
  for (const auto& element : parsed) {
    if (!element.is_object()) return std::nullopt;
    auto personality = models::VoicePersonality::fromRawValue(element.dump());
    // One bad record rejects the whole list; skipping it would let the next save drop it without a
    // copy.
    if (!personality) return std::nullopt;
    out.push_back(std::move(*personality));
  }
  return out;
}

}  // namespace

CustomVoicePersonalities::CustomVoicePersonalities(foundation::UserDefaults& defaults, Log log)
    : defaults_(defaults), log_(std::move(log)) {}

std::vector<models::VoicePersonality> CustomVoicePersonalities::load() const {
  ZORB_ASSERT_UI_THREAD();
  const auto stored = defaults_.string(kKey);
  if (!stored) return {};
  auto list = decodeList(*stored);
  if (!list) {
    if (log_) log_("Stored custom voice personalities are unreadable; keeping them aside", telemetry::LogLevel::error);
    return {};
  }
  return *list;
}

void CustomVoicePersonalities::save(const std::vector<models::VoicePersonality>& personalities) {
  ZORB_ASSERT_UI_THREAD();
  // This must run before the write below, which replaces the text being checked.
  if (const auto stored = defaults_.string(kKey); stored && !decodeList(*stored)) {
    defaults_.set(kUnreadableKey, foundation::DefaultsValue(*stored));
  }
  // The records supply their own text and are only joined here; an empty list gives "[]", which
  // reads back as an empty list.
  std::string text = "[";
  for (std::size_t i = 0; i < personalities.size(); ++i) {
    if (i > 0) text += ",";
    text += personalities[i].rawValue();
  }
  text += "]";
  defaults_.set(kKey, foundation::DefaultsValue(text));
}

}  // namespace zorb::voice
