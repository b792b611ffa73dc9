// The voice-mode activity's presentations on the declarative layer: the lock
// screen and banner (and the expanded island, which shows the same view),
// the compact leading and trailing sides and the minimal island. Each button
// carries its intent's name as accessibility identifier "intent:<name>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "extensions/handoff/speech_activity.h"
#include "platform/ui/declarative/node.h"

namespace zorb::widget {

enum class ActivityPresentation { lockScreen, expanded, compactLeading, compactTrailing, minimal };

std::optional<ActivityPresentation> activityPresentationNamed(std::string_view name);

struct ActivityLook {
  // The user's text size relative to body text (1 at the default size).
  double textScale = 1;
  // The button drawn pressed: "mute", "deafen" or "close".
  std::string pressed;
};

ui::Node activityView(ActivityPresentation presentation, const handoff::SpeechContentState& state,
                      const ActivityLook& look);

}  // namespace zorb::widget
