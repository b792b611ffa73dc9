// FollowUpsView: the row of follow-up suggestion chips above the input bar,
// one chip per suggestion of the last reply, in one horizontally scrolling
// line centred while it fits; it starts with the model-steering chip when an
// option is offered. A tap sends a new turn at once, past the input field:
// an ordinary chip sends its label; "THINK_HARDER" and "PLUMBEX" chips re-ask
// the previous user question (else the composer's text) with the thinking or
// web-research capability. Each tap logs "chat_follow_ups_pressed".
//
// When the row comes on screen and the transcript follows its bottom, the
// transcript scrolls to the bottom 0.2 s later.
//
// Built on the main loop.
//
//   Node row = FollowUpsView({.chat = chat, .composer = composer, .followUps = reply.followUpSuggestions});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/chat_view_model.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/model_steering.h"
#include "app/models/composition.h"
#include "app/models/conversation.h"
#include "app/models/follow_up_suggestion.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct FollowUpsViewConfig {
  // None (a picture of the row): taps do nothing.
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<CompositionManager> composer;
  std::optional<ModelSteeringOption> steeringModelOption;
  std::optional<std::string> steeringModelId;
  std::vector<models::FollowUpSuggestion> followUps;
  // Scaled with the text size.
  double horizontalSpacing = 8;
  double horizontalPadding = 11;
  // The transcript's scroll state; none: the row's appearance scrolls nothing.
  std::shared_ptr<appui::ZorbScrollViewModel> scroll;
};

struct FollowUps {
  // The follow-up type of a suggestion; empty without properties.
  static std::string followUpType(const models::FollowUpSuggestion& followUp);
  // The previous user question of a conversation: the message before the
  // last when it is the user's.
  static std::optional<std::string> previousQuestion(const models::Conversation& conversation);
  // The composition a tap sends: the composer's, with the text and
  // capability the suggestion's type chooses.
  static models::Composition composition(models::Composition current, const models::FollowUpSuggestion& followUp,
                                         const models::Conversation& selected);
  // The chips a row shows: suggestions with an empty label, or a label an
  // earlier one already has (chips are identified by label), are left out,
  // each with a log line. Unknown types stay: they send their label.
  static std::vector<models::FollowUpSuggestion> shown(const std::vector<models::FollowUpSuggestion>& followUps,
                                                      const std::function<void(const std::string&)>& log);
  // The tap: logs, announces the send and starts it without waiting.
  static void send(const FollowUpsViewConfig& config, const models::FollowUpSuggestion& followUp);
};

// One chip, its label in the callout style.
ui::Node FollowUpView(const models::FollowUpSuggestion& followUp, std::function<void()> action,
                      double verticalPadding = 7, double horizontalPadding = 12);

ui::Node FollowUpsView(FollowUpsViewConfig config);

}  // namespace zorb::input
