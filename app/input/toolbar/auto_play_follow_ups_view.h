// AutoPlayFollowUpsView: voice mode's row of follow-up chips above the voice
// controls: the companion's suggestions first, then the voice session's,
// centred while they fit and scrolling sideways when they do not.
//
// Autoplay: while it is switched on (the user's "voiceModeAutoplaySuggestions"
// when set, else the gate "voice_mode_autoplay_suggestions_enabled") and no
// companion is selected, and once the assistant has finished speaking, the
// row starts with an "xmark" button that switches autoplay off for good,
// and the first voice chip counts down: a fill sweeps across it and a ring
// closes around its play symbol over 5 s; then, if autoplay is still on and
// the voice session still offers that suggestion, the chip shrinks for
// 0.2 s, is sent through `action` exactly as a tap, and
// "voice_mode_follow_up_autoplayed" is logged. The steps are plain delayed
// blocks: nothing cancels them, each makes only its own checks. Companion
// chips never count down.
//
// The row sends nothing itself: the host's `action` and `characterAction`
// decide what a chosen suggestion does.
//
// Declarative node; built on the main loop, whose clock times the countdown.
//
//   Node row = AutoPlayFollowUpsView({.env = env, .followUps = voice.followUps(), .playbackDone = done,
//                                     .action = [&](const VoiceFollowUp& f) { voice.textMessages().sendTextMessage(f.label); }});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/analytics_value.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::input {

// A suggestion of the voice session: equal when label and type are.
struct VoiceFollowUp {
  std::string label;
  std::string followUpType;
  friend bool operator==(const VoiceFollowUp&, const VoiceFollowUp&) = default;
};

// A companion's suggestion: the label shown and the prompt it stands for.
struct CharacterFollowUp {
  std::string label;
  std::string prompt;
  friend bool operator==(const CharacterFollowUp&, const CharacterFollowUp&) = default;
};

// What the row reads of the voice session and the app around it; an empty
// member reads as off, unset or none. Rows observe it: the host calls
// `objectWillChange` when the setting, the gate or the companion changes
// elsewhere (the row's own switch-off does so itself).
struct AutoPlayFollowUpsEnvironment : ui::ObservableObject {
  // Runs the countdown's delayed steps; none: nothing counts down.
  runtime::MainLoop* loop = nullptr;
  // The voice session's suggestions as they are now.
  std::function<std::vector<VoiceFollowUp>()> currentFollowUps;
  // The user's "voiceModeAutoplaySuggestions": none until written.
  std::function<std::optional<bool>()> autoplaySetting;
  std::function<void(bool)> setAutoplaySetting;
  std::function<bool(const std::string& gate)> gate;
  // The selected companion's id (any value counts); none: no companion.
  std::function<std::optional<std::string>()> selectedCompanionID;
  std::function<void(const std::string& name, const telemetry::Trackers& trackers)> logEvent;
};

struct AutoPlayFollowUpsOptions {
  std::shared_ptr<AutoPlayFollowUpsEnvironment> env;
  std::vector<VoiceFollowUp> followUps;
  std::vector<CharacterFollowUp> characterFollowUps;
  // The assistant has finished speaking.
  bool playbackDone = false;
  // None: choosing a suggestion does nothing.
  std::function<void(const VoiceFollowUp&)> action;
  std::function<void(const CharacterFollowUp&)> characterAction;
  double horizontalSpacing = 8;
  double horizontalPadding = 13;
};

struct AutoPlay {
  static constexpr double kCountdownSeconds = 5;
  static constexpr double kPressSeconds = 0.2;

  // The setting when written, else the gate.
  static bool isSwitchedOn(const AutoPlayFollowUpsEnvironment& env);
  // Switched on and no companion selected.
  static bool isEnabled(const AutoPlayFollowUpsEnvironment& env);
  // Whether the chip of `followUp` counts down: autoplay enabled, playback
  // done, and it is the first voice suggestion.
  static bool isArmed(const AutoPlayFollowUpsEnvironment& env, const std::vector<VoiceFollowUp>& followUps,
                      const VoiceFollowUp& followUp, bool playbackDone);
  // The "xmark" button: stores false into the setting.
  static void disable(AutoPlayFollowUpsEnvironment& env);
};

// The small capsule icon button the row uses to switch autoplay off.
ui::Node AutoplayButton(std::string label, std::string icon, std::function<void()> action,
                        double verticalPadding = 11, double horizontalPadding = 11);

ui::Node AutoPlayFollowUpsView(AutoPlayFollowUpsOptions options);

}  // namespace zorb::input
