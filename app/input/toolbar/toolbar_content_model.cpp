/*
 * Gathers what the toolbar's rows depend on, from the chat, the neighbouring views and the
 * composer, and announces changes on one publisher so the toolbar evaluates again. Appearing reads
 * the selected conversation, subscribes to the sources and starts typeahead fetching; disappearing
 * drops the subscriptions. Values are mirrored into fields, which rowInputs merges with what the
 * caller already knows to decide the rows. Two withdrawable timers hold button presses and presets
 * back for a while. It runs on the main loop, and its subscriptions and timers hold the model
 * weakly.
 */
#include "app/input/toolbar/toolbar_content_model.h"

#include <algorithm>
#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/telemetry/analytics_value.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::input {

namespace {

constexpr auto kMessageThrottle = std::chrono::milliseconds(200);
constexpr auto kAtBottomThrottle = std::chrono::milliseconds(100);
// The longest that presses stay off after a dismissing swipe; keyboardDidHide can end it sooner.
constexpr auto kButtonPressesPause = std::chrono::milliseconds(1000);
constexpr auto kPresetsPause = std::chrono::milliseconds(500);

// A conversation that has an ID counts as not empty even when it holds no messages.
bool isEmpty(const models::Conversation& c) { return c.messages.empty() && !c.conversationID; }

// What the steering path looks at.
bool sameSteeringInputs(const models::Message& a, const models::Message& b) {
  // Images count only as none or some, so going from one to two is no change, while the first one
  // is. A field that the steering offer starts to use must be added here, or its changes are
  // dropped as duplicates.
  return a.effort == b.effort && a.generatedImages.empty() == b.generatedImages.empty() &&
         a.firstTokenAppearDate == b.firstTokenAppearDate;
}

}  // namespace

// Builds through a shared_ptr because the subscriptions rely on weak_from_this, which works only
// on an object already owned by one. Nothing is subscribed to the chat here; that waits for
// appeared.
std::shared_ptr<ToolbarContentModel> ToolbarContentModel::create(Dependencies dependencies) {
  auto model = std::shared_ptr<ToolbarContentModel>(new ToolbarContentModel(std::move(dependencies)));
  const auto& d = model->d_;
  // If one of these is absent there is no typeahead fetching, and fetching_ stays null, which its
  // users below test for.
  if (d.toolbar && d.toolbar->typeaheadsManager && d.composer && d.chat) {
    auto& host = d.chat->host();
    // The callbacks hold the host by reference, so it has to outlive fetching_.
    model->fetching_ = TypeaheadFetching::create({.loop = d.loop,
                                                  .composer = d.composer,
                                                  .manager = d.toolbar->typeaheadsManager,
                                                  .checkGate = [&host](const std::string& g) { return host.checkGate(g); },
                                                  .log = [&host](std::string_view line, telemetry::LogLevel level) {
                                                    host.log(line, level);
                                                  }});
  }
  return model;
}

// The timers are left running, so a pause under way still ends and presses and presets come back
// while the toolbar is off screen.
void ToolbarContentModel::disappeared() {
  d_.loop.assertCurrent();
  subscriptions_.clear();
  // Kept apart from subscriptions_ because it is replaced with each player, so clearing those does
  // not end it.
  playerOpen_.cancel();
  if (fetching_) fetching_->disappeared();
}

void ToolbarContentModel::setConversationEmpty(bool empty) {
  if (fetching_) fetching_->isConversationEmpty = empty;
  update(isConversationEmpty_, empty);
}

bool ToolbarContentModel::companionBarVisible() const {
  const bool loading = d_.neighbours.isLoadingAvatar && d_.neighbours.isLoadingAvatar();
  return ToolbarRows::companionBarVisible(currentTab_ == chat::SidebarLayout::companions, isCharactersGridPresented_,
                                          loading);
}

void ToolbarContentModel::updateDisabled() {
  if (!d_.toolbar) return;
  const bool disabled =
      ToolbarRows::isDisabled(isCharactersGridPresented_, currentTab_ == chat::SidebarLayout::companions);
  if (d_.toolbar->isDisabled() != disabled) d_.toolbar->setDisabled(disabled);
}

// Subscribes to the neighbours that are provided; for a missing one the field keeps its value.
// Called from appeared once the old subscriptions are cleared, since a second call on its own
// would double them.
void ToolbarContentModel::followNeighbours() {
  const auto& n = d_.neighbours;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  // Mirrors `publisher` into `field`, announcing changes.
  auto mirror = [&]<class T>(const std::optional<runtime::Publisher<T>>& publisher, T ToolbarContentModel::*field,
                             bool disabledDependsOnIt = false) {
    if (!publisher) return;
    publisher->sink([weak, field, disabledDependsOnIt](const T& value) {
               auto self = weak.lock();
               if (!self) return;
               // The field is written first because updateDisabled computes from the fields, not
               // from the value passed in.
               self->update((*self).*field, value);
               if (disabledDependsOnIt) self->updateDisabled();
             })
        .store(subscriptions_);
  };
  mirror(n.isVoicePresented, &ToolbarContentModel::isVoicePresented_);
  mirror(n.isCharacterPresented, &ToolbarContentModel::isCharacterPresented_);
  mirror(n.isCharactersGridPresented, &ToolbarContentModel::isCharactersGridPresented_, true);
  mirror(n.isSidebarShown, &ToolbarContentModel::currentTab_, true);
  mirror(n.isFullscreenModeEnabled, &ToolbarContentModel::isFullscreen_);
  mirror(n.enableCamera, &ToolbarContentModel::isCameraEnabled_);
  if (n.rightbarShownPercent) mirror(std::optional(n.rightbarShownPercent->removeDuplicates()), &ToolbarContentModel::rightbarShownPercent_);
  if (n.isAtBottom) {
    // Throttled before duplicates are dropped: a value equal to the last one let through is not
    // mirrored again.
    mirror(std::optional(n.isAtBottom->throttle(kAtBottomThrottle, d_.loop).removeDuplicates()),
           &ToolbarContentModel::isAtBottom_);
  }
  if (n.keyboardPresented) {
    n.keyboardPresented->sink([weak](bool shown) {
                         auto self = weak.lock();
                         // Stays none until the publisher reports, and rowInputs reads none as not
                         // shown.
                         if (self) self->update(self->keyboardPresented_, std::optional<bool>(shown));
                       })
        .store(subscriptions_);
  }
  if (n.keyboardDidHide) {
    n.keyboardDidHide->sink([weak](std::monostate) {
                       if (auto self = weak.lock()) self->keyboardDidHide();
                     })
        .store(subscriptions_);
  }
  if (n.featureFlagsUpdated) {
    n.featureFlagsUpdated->sink([weak](std::monostate) {
                           auto self = weak.lock();
                           if (!self || !self->fetching_) return;
                           self->fetching_->featureFlagsUpdated();
                           self->changed.send({});
                         })
        .store(subscriptions_);
  }
  if (n.invalidateMessageAttachment) {
    n.invalidateMessageAttachment->sink([weak](const models::MessageAttachment& invalid) {
                                   auto self = weak.lock();
                                   if (!self || !self->d_.composer) return;
                                   self->d_.composer->changeComposition([&](models::Composition& c) {
                                     // Matched by localID alone, so a copy whose other fields have
                                     // changed since is still removed; with no match the
                                     // attachments stay as they are.
                                     auto it = std::find_if(c.attachments.begin(), c.attachments.end(),
                                                            [&](const auto& a) { return a.localID == invalid.localID; });
                                     if (it != c.attachments.end()) c.attachments.erase(it);
                                   });
                                 })
        .store(subscriptions_);
  }
  if (n.selectedModelHasReasoning) {
    // Only a change of the model: the one on screen already fits.
    n.selectedModelHasReasoning->dropFirst()
        .sink([weak](bool hasReasoning) {
          auto self = weak.lock();
          if (!self || hasReasoning || !self->d_.composer) return;
          self->d_.composer->changeComposition([](models::Composition& c) { c.properties.capability.reset(); });
        })
        .store(subscriptions_);
  }
  if (n.isReasoningParagraphSelected) {
    mirror(std::optional(n.isReasoningParagraphSelected->removeDuplicates()), &ToolbarContentModel::reasoningSelected_);
  }
  if (d_.toolbar) {
    d_.toolbar->textToSpeechManager->currentPlayer.removeDuplicates()
        .sink([weak](const std::shared_ptr<TextToSpeechPlayer>& player) {
          auto self = weak.lock();
          if (!self) return;
          self->player_ = player;
          // Ends the old player's subscription first; otherwise a late isOpen value from it could
          // overwrite the new player's.
          self->playerOpen_.cancel();
          if (!player) {
            // With no player there is no isOpen left to report closing, so the flag is lowered
            // here.
            self->update(self->readAloudOpen_, false);
            return;
          }
          self->playerOpen_ = player->isOpen.sink([weak](bool open) {
            if (auto self = weak.lock()) self->update(self->readAloudOpen_, open);
          });
        })
        .store(subscriptions_);
  }
}

void ToolbarContentModel::followComposer() {
  if (!d_.composer) return;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  auto& composer = *d_.composer;
  composer.editingMessageLocalID()
      .sink([weak](const std::optional<std::string>& id) {
        auto self = weak.lock();
        if (!self) return;
        const bool editing = id.has_value();
        // Moving from one edited message to another leaves the flag true, so nothing is written or
        // announced; the same goes for none followed by none.
        if (self->d_.composer->composition().properties.isEditing == editing) return;
        self->d_.composer->changeComposition([editing](models::Composition& c) { c.properties.isEditing = editing; });
        self->changed.send({});
      })
      .store(subscriptions_);
  composer.typeaheads()
      .sink([weak](const std::optional<models::Typeaheads>& typeaheads) {
        if (auto self = weak.lock()) self->update(self->hasTypeaheads_, typeaheads && !typeaheads->typeaheads.empty());
      })
      .store(subscriptions_);
  composer.resizableTextFieldModel()
      .updateText.sink([weak](const std::string& text) {
        if (auto self = weak.lock()) self->textSetByProgram(text);
      })
      .store(subscriptions_);
}

// Takes the present state, subscribes to changes, then announces once at the end. Clearing first
// lets it run twice in a row without doubling subscriptions. Needs a chat among the dependencies.
void ToolbarContentModel::appeared() {
  d_.loop.assertCurrent();
  subscriptions_.clear();
  auto& chat = *d_.chat;
  auto& list = chat.conversationsManager()->list();
  const models::Conversation selected = list.selectedConversation();
  isConversationEmpty_ = isEmpty(selected);
  if (fetching_) fetching_->isConversationEmpty = isConversationEmpty_;
  followUpSuggestions_ = selected.messages.empty() ? std::vector<models::FollowUpSuggestion>{}
                                                   : selected.messages.back().followUpSuggestions;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();

  list.selectedConversationChanged()
      .sink([weak](const models::Conversation& c) {
        if (auto self = weak.lock()) self->setConversationEmpty(isEmpty(c));
      })
      .store(subscriptions_);
  // Only a change of the selection: the current one was read above.
  list.selectedConversationLocalID()
      .dropFirst()
      .sink([weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->d_.composer) self->d_.composer->setTypeaheads(std::nullopt);
        self->clearForNewTurn();
      })
      .store(subscriptions_);
  // Two subscriptions share this source because each drops duplicates by its own rule: a message
  // whose first token date arrives while its suggestions stay the same passes only the steering
  // one.
  list.messageChanged()
      .throttle(kMessageThrottle, d_.loop)
      .removeDuplicates([](const models::Message& a, const models::Message& b) {
        return a.followUpSuggestions == b.followUpSuggestions;
      })
      .sink([weak](const models::Message& m) {
        if (auto self = weak.lock()) self->followUpsChanged(m);
      })
      .store(subscriptions_);
  list.messageChanged()
      .throttle(kMessageThrottle, d_.loop)
      .removeDuplicates(sameSteeringInputs)
      .sink([weak](const models::Message& m) {
        if (auto self = weak.lock()) self->steeringChanged(m);
      })
      .store(subscriptions_);
  chat.chatConversationManager().startedRegeneratingForUserMessage
      .sink([weak](const models::Message&) {
        if (auto self = weak.lock()) self->clearForNewTurn();
      })
      .store(subscriptions_);
  chat.chatConversationManager().isTemporaryChat
      .sink([weak](bool temporary) {
        auto self = weak.lock();
        if (!self) return;
        if (self->fetching_) self->fetching_->isTemporaryChat = temporary;
        if (temporary && self->d_.composer) self->d_.composer->setTypeaheads(std::nullopt);
        // Every other selection says "not temporary" again.
        self->update(self->isTemporaryChat_, temporary);
      })
      .store(subscriptions_);
  followNeighbours();
  followComposer();
  // Started last, when isConversationEmpty is set and the composer is being followed.
  if (fetching_) fetching_->appeared();
  changed.send({});
}

void ToolbarContentModel::followUpsChanged(const models::Message& m) {
  if (m.followUpSuggestions.empty()) {
    if (followUpSuggestions_.empty()) return;
    followUpSuggestions_.clear();
    changed.send({});
    return;
  }
  const auto selected = d_.chat->conversationsManager()->list().selectedConversation();
  // The throttle can deliver a message after the selection has moved on; suggestions from a
  // message outside the selected conversation's tree must not show.
  if (!selected.messageTree.idToMessage().contains(m.localID)) return;
  if (followUpSuggestions_ == m.followUpSuggestions) return;
  followUpSuggestions_ = m.followUpSuggestions;
  changed.send({});
}

void ToolbarContentModel::steeringChanged(const models::Message& m) {
  const auto selected = d_.chat->conversationsManager()->list().selectedConversation();
  auto& host = d_.chat->host();
  const auto change = steering_.apply(
      m, selected,
      [&host](const foundation::Json& properties) {
        host.logEvent("chat_model_steering_shown", properties, telemetry::allTrackers());
      });
  if (change != ModelSteeringOffer::Change::none) changed.send({});
}

void ToolbarContentModel::clearForNewTurn() {
  // Each selection asks for it, mostly with nothing left to clear.
  const bool shown = !followUpSuggestions_.empty() || steering_.option() || steering_.steeringModelId();
  // The flag above is taken before clearing, while there is still something to tell from.
  followUpSuggestions_.clear();
  steering_.clear();
  if (shown) changed.send({});
}

// Returns true when the drag dismissed the keyboard, which also turns presses off for a while.
bool ToolbarContentModel::dragged(double translationX, double translationY, bool hasTextSelection) {
  d_.loop.assertCurrent();
  if (!ToolbarRows::swipeDismissesKeyboard(presses_->allowed(), hasTextSelection, translationX, translationY)) {
    return false;
  }
  if (d_.composer) d_.composer->becomeFirstResponder(false);
  // The switch reaches the controls that read it; the rows stay as they are.
  presses_->set(false);
  // An earlier timer may still be running after keyboardDidHide ended its pause. With swipes at 0
  // and 0.8 s it would restore presses at 1.0 s instead of 1.8.
  pressesPause_.withdraw();
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  pressesPause_ = d_.loop.postAfterWithdrawable(kButtonPressesPause, [weak] {
    if (auto self = weak.lock()) self->presses_->set(true);
  });
  return true;
}

void ToolbarContentModel::keyboardDidHide() {
  d_.loop.assertCurrent();
  // Ends the pause early; the timer then sets true again, which notifies nobody.
  presses_->set(true);
}

void ToolbarContentModel::textSetByProgram(const std::string& text) {
  d_.loop.assertCurrent();
  // Only text set to empty begins a pause; setting a draft leaves the presets alone.
  if (!text.empty()) return;
  // A pause begun again keeps the presets hidden as they were; where they
  // could not show anyway (a conversation with messages) neither the pause
  // nor its end changes what the toolbar shows.
  const bool wasShown = presetsShown();
  canShowPresets_ = false;
  // A restart counts from the latest clearing: after clearings at 0 and 300 ms the presets return
  // at 800, not 500.
  presetsPause_.withdraw();
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  presetsPause_ = d_.loop.postAfterWithdrawable(kPresetsPause, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->canShowPresets_ = true;
    if (self->presetsShown()) self->changed.send({});
  });
  if (wasShown) changed.send({});
}

bool ToolbarContentModel::presetsShown() const { return ToolbarRows::showPresets(rowInputs({})); }

// Fields the model owns replace the caller's. For shared flags either side can turn one on and
// neither can turn it off, and the larger right bar share wins, 0.6 over 0.2. Without a composer
// the caller's text, attachment and editing values stand.
ToolbarRowInputs ToolbarContentModel::rowInputs(ToolbarRowInputs base) const {
  base.isConversationEmpty = isConversationEmpty_;
  base.isTemporaryChat = isTemporaryChat_;
  base.hasFollowUps = !followUpSuggestions_.empty();
  base.hasSteeringOption = steering_.option().has_value();
  base.canShowPresets = canShowPresets_;
  const auto& n = d_.neighbours;
  base.isVoicePresented = base.isVoicePresented || isVoicePresented_;
  base.rightbarShownPercent = std::max(base.rightbarShownPercent, rightbarShownPercent_);
  base.isKeyboardPresented = base.isKeyboardPresented || keyboardPresented_.value_or(false);
  base.educationPending = base.educationPending || (n.isEducationPending && n.isEducationPending());
  base.companionSelected = base.companionSelected || (n.isCompanionSelected && n.isCompanionSelected());
  base.readAloudOpen = base.readAloudOpen || readAloudOpen_;
  base.hasTypeaheads = base.hasTypeaheads || hasTypeaheads_;
  if (d_.composer) {
    const auto& c = d_.composer->composition();
    base.textIsEmpty = c.text.empty();
    base.hasAttachments = !c.attachments.empty();
    base.isEditing = c.properties.isEditing;
    base.isEditingImage = c.properties.isEditingImage;
    base.requestsImageGeneration = models::isImageGenerationOn(c.properties.toolOverrides);
  }
  return base;
}

}  // namespace zorb::input
