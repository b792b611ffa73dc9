// The app's side of the intents it shares with its widget extension: "Open
// Zorb" and the voice-mode Live Activity's buttons. The system runs them in
// the app's process; here they act on the running voice session through a
// narrow target the app hands in, since the voice session lives above the
// start-up layer.
//   "OpenZorb"               nothing more to do (opening the app is the
//                            system's part); ends at once
//   "VoiceModeMuteIntent"    flips the session's muted flag, then waits 50 ms
//   "VoiceModeDeafenIntent"  flips the session's deafen flag, then waits 50 ms
//   "VoiceModeCloseIntent"   closes voice mode; ends at once
// Without a running session the flags stay as they are and closing does
// nothing; the intents still end normally.
//
// Lives on the main loop; `performVoiceModeIntent` runs as a task there, its
// wait on the loop's clock.
//
//   VoiceModeIntentTarget target{.muted = [&] { return voice ? &voice->muted : nullptr; }};
//   IntentResult r = co_await performVoiceModeIntent("VoiceModeMuteIntent", target);
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/shell/startup/app_intents.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task.h"

namespace zorb::shell {

struct VoiceModeIntentTarget {
  // The running session's muted and deafen subjects; none (or unset) while
  // no session runs.
  std::function<runtime::CurrentValueSubject<bool>*()> muted;
  std::function<runtime::CurrentValueSubject<bool>*()> deafen;
  // Closes voice mode when it is shown (the main view model's close).
  std::function<void()> closeVoiceMode;
};

// Whether `name` is one of the four shared intents.
bool isVoiceModeIntent(std::string_view name);

// Runs the intent. A cancelled wait ends with the error "cancelled" (the
// flag stays flipped); an unknown name ends with an error at once.
runtime::Task<IntentResult> performVoiceModeIntent(std::string name, VoiceModeIntentTarget target);

}  // namespace zorb::shell
