/*
 * Runs the shared intents by name against callbacks handed in by the app, so this code holds no
 * voice session itself. The name and target are taken by value and therefore stay valid while the
 * coroutine is suspended.
 */
#include "app/shell/startup/voice_mode_intents.h"

#include <chrono>

#include "extensions/handoff/speech_activity.h"

namespace zorb::shell {

bool isVoiceModeIntent(std::string_view name) {
  for (const handoff::IntentDeclaration& known : handoff::kIntents) {
    if (name == known.name) return true;
  }
  return false;
}

runtime::Task<IntentResult> performVoiceModeIntent(std::string name, VoiceModeIntentTarget target) {
  if (!isVoiceModeIntent(name)) co_return IntentResult{std::nullopt, "the app has no intent " + name};
  if (name == "VoiceModeCloseIntent") {
    if (target.closeVoiceMode) target.closeVoiceMode();
    co_return IntentResult{};
  }
  if (name == "OpenZorb") co_return IntentResult{};
  // The earlier returns leave only the mute and deafen intents here, so any name other than mute
  // selects deafen. A missing subject skips the flip but not the wait.
  const auto& subjectOf = name == "VoiceModeMuteIntent" ? target.muted : target.deafen;
  if (runtime::CurrentValueSubject<bool>* flag = subjectOf ? subjectOf() : nullptr) flag->send(!flag->value());
  // The Live Activity redraws from the flag's change; the wait lets it
  // land before the system ends the intent.
  if (auto slept = co_await runtime::sleep(std::chrono::milliseconds(50)); !slept) {
    co_return IntentResult{std::nullopt, "cancelled"};
  }
  co_return IntentResult{};
}

}  // namespace zorb::shell
