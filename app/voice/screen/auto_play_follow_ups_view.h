// AutoPlayFollowUpsView: the row of follow-up chips above the voice input.
// It stands in for the toolbar's own follow-up row until that row is built:
// it shows one chip per voice follow-up, then one per companion suggestion,
// and hands the tapped one back; it does not autoplay.
//
// Declarative node; main loop.
//
//   Node row = AutoPlayFollowUpsView({.followUps = labels, .action = send});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/voice/realtime/follow_up_suggestion.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// A companion's hidden-goal suggestion: the label shown, the prompt sent.
struct AvatarFollowUpSuggestion {
  std::string label;
  std::string prompt;
  friend bool operator==(const AvatarFollowUpSuggestion&, const AvatarFollowUpSuggestion&) = default;
};

struct AutoPlayFollowUpsOptions {
  std::vector<std::shared_ptr<FollowUpSuggestion>> followUps;
  std::vector<AvatarFollowUpSuggestion> characterFollowUps;
  bool playbackDone = false;
  std::function<void(const FollowUpSuggestion&)> action;
  std::function<void(const AvatarFollowUpSuggestion&)> characterAction;
  double horizontalSpacing = 8;
  double horizontalPadding = 13;
};

ui::Node AutoPlayFollowUpsView(AutoPlayFollowUpsOptions options);

}  // namespace zorb::voice
