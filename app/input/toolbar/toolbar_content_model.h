// ToolbarContentModel: what the toolbar's content keeps up to date while it
// is on screen: whether the selected conversation is empty, the last reply's
// follow-up suggestions, the model-steering offer, the temporary-chat flag,
// and the two short pauses of the toolbar (button presses after a swipe that
// dismissed the keyboard, the presets after the program cleared the text).
//
// - On appearing it reads the selected conversation once (emptiness and the
//   last message's suggestions).
// - Changed messages reach it at most once per 0.2 s (the latest kept) on two
//   paths: one that looks at the suggestions, and one that looks at the
//   effort, the presence of generated images and the first-token time;
//   a change that leaves what a path looks at as it was is dropped. Messages
//   of other conversations change nothing.
// - Selecting another conversation and starting a regeneration empty the
//   suggestions and clear the offer; another conversation and a temporary
//   chat also clear the composer's typeahead suggestions.
// - What it is given of its neighbours (toolbar_neighbours.h) it follows:
//   the main screen's presentations and pages (the toolbar lets every touch
//   through while the companion grid shows on the companions page), the
//   transcript's bottom (at most every 0.1 s), the keyboard, full-screen
//   mode, the read-aloud bar, the composer's edited message and typeahead
//   suggestions; it drops invalidated attachments from the composition and
//   the reasoning capability when a model without it is chosen.
// - Its pauses change only what they gate: the presets' pause announces its
//   start and end only where the presets could show (no messages yet, no
//   edit, ...), and the button presses' switch reaches the controls that
//   read it (toolbar_allow_hit_test.h) without an announcement.
// - It asks for typeahead suggestions as the user types (TypeaheadFetching),
//   reading the gates at each feature-flag update.
// `changed` fires after every change of what the rows show.
//
// Lives on the main loop; made with `create` (its subscriptions and timers
// hold it weakly).
//
//   auto content = ToolbarContentModel::create({.loop = loop, .chat = chat, .composer = composer});
//   content->appeared();
//   if (ToolbarRows::showFollowUps(content->rowInputs(keyboardShown, gate))) ...
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "app/chat/chat_view_model.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/model_steering.h"
#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/input/toolbar/toolbar_neighbours.h"
#include "app/input/toolbar/toolbar_rows.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar/typeahead_fetching.h"
#include "app/models/follow_up_suggestion.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/delayed_job.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::input {

class ToolbarContentModel : public std::enable_shared_from_this<ToolbarContentModel> {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<chat::ChatViewModel> chat;
    std::shared_ptr<CompositionManager> composer;
    // None: no typeaheads, no read-aloud bar, the disabled flag untouched.
    std::shared_ptr<ToolbarViewModel> toolbar = nullptr;
    ToolbarNeighbours neighbours = {};
  };

  static std::shared_ptr<ToolbarContentModel> create(Dependencies dependencies);

  // The content came on screen / left it: subscriptions start / end.
  void appeared();
  void disappeared();

  bool isConversationEmpty() const { return isConversationEmpty_; }
  bool isTemporaryChat() const { return isTemporaryChat_; }
  const std::vector<models::FollowUpSuggestion>& followUpSuggestions() const { return followUpSuggestions_; }
  const ModelSteeringOffer& steering() const { return steering_; }

  // ---- What the neighbours report ----
  bool isAtBottom() const { return isAtBottom_; }
  bool isVoicePresented() const { return isVoicePresented_; }
  bool isCharacterPresented() const { return isCharacterPresented_; }
  bool isCharactersGridPresented() const { return isCharactersGridPresented_; }
  chat::SidebarLayout currentTab() const { return currentTab_; }
  double rightbarShownPercent() const { return rightbarShownPercent_; }
  bool isFullscreen() const { return isFullscreen_; }
  bool isCameraEnabled() const { return isCameraEnabled_; }
  // A reasoning paragraph is selected in the transcript: the toolbar fades.
  bool isReasoningParagraphSelected() const { return reasoningSelected_; }
  // The companion bar: the companions page without grid or loading avatar.
  bool companionBarVisible() const;
  const ToolbarNeighbours& neighbours() const { return d_.neighbours; }
  // None until the toolbar has typeaheads.
  const std::shared_ptr<TypeaheadFetching>& typeaheadFetching() const { return fetching_; }

  // ---- Pauses ----
  bool allowsButtonPresses() const { return presses_->allowed(); }
  // The switch the toolbar hands down to its controls.
  const std::shared_ptr<ToolbarButtonPresses>& buttonPresses() const { return presses_; }
  // A drag in the toolbar; when it dismisses the keyboard, the composer's
  // field resigns and button presses pause for 1.0 s (or until the keyboard
  // has hidden). True when it did.
  bool dragged(double translationX, double translationY, bool hasTextSelection);
  void keyboardDidHide();
  bool canShowPresets() const { return canShowPresets_; }
  // The program set the composer's text: an empty text hides the presets
  // for 0.5 s.
  void textSetByProgram(const std::string& text);

  // The row inputs this model knows, its neighbours' among them where it
  // has them; the caller's `base` gives the rest.
  ToolbarRowInputs rowInputs(ToolbarRowInputs base) const;

  runtime::PassthroughSubject<std::monostate> changed;

 private:
  explicit ToolbarContentModel(Dependencies dependencies) : d_(std::move(dependencies)) {}
  void followUpsChanged(const models::Message& message);
  void steeringChanged(const models::Message& message);
  void clearForNewTurn();
  void followNeighbours();
  void followComposer();
  void updateDisabled();
  void setConversationEmpty(bool empty);
  // Whether the presets show, as far as this model knows (what a caller's
  // base adds may only hide them).
  bool presetsShown() const;
  // Keeps `field` and announces a change when `value` differs from it.
  template <class T>
  void update(T& field, const T& value) {
    if (field == value) return;
    field = value;
    changed.send({});
  }

  Dependencies d_;
  bool isConversationEmpty_ = false;
  bool isTemporaryChat_ = false;
  bool isAtBottom_ = true;
  bool isVoicePresented_ = false;
  bool isCharacterPresented_ = false;
  bool isCharactersGridPresented_ = false;
  chat::SidebarLayout currentTab_ = chat::SidebarLayout::none;
  double rightbarShownPercent_ = 0;
  bool isFullscreen_ = false;
  bool isCameraEnabled_ = false;
  bool reasoningSelected_ = false;
  std::optional<bool> keyboardPresented_;
  bool readAloudOpen_ = false;
  bool hasTypeaheads_ = false;
  std::shared_ptr<TextToSpeechPlayer> player_;
  runtime::Cancellable playerOpen_;
  std::shared_ptr<TypeaheadFetching> fetching_;
  std::vector<models::FollowUpSuggestion> followUpSuggestions_;
  ModelSteeringOffer steering_;
  std::shared_ptr<ToolbarButtonPresses> presses_ = std::make_shared<ToolbarButtonPresses>();
  bool canShowPresets_ = true;
  // The ends of the pauses under way: a pause begun again takes back the
  // end of the one before, so that only its own end runs.
  runtime::DelayedJob pressesPause_;
  runtime::DelayedJob presetsPause_;
  runtime::CancellableSet subscriptions_;
};

}  // namespace zorb::input
