#include "app/input/toolbar/toolbar_content_model.h"

#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/telemetry/analytics_value.h"
#include "platform/foundation/json_document.h"
#include "zorb_api/chat.pb.h"

namespace zorb::input {

namespace {

constexpr auto kMessageThrottle = std::chrono::milliseconds(200);
constexpr auto kButtonPressesPause = std::chrono::milliseconds(1000);
constexpr auto kPresetsPause = std::chrono::milliseconds(500);

bool isEmpty(const models::Conversation& c) { return c.messages.empty() && !c.conversationID; }

// What the steering path looks at.
bool sameSteeringInputs(const models::Message& a, const models::Message& b) {
  return a.effort == b.effort && a.generatedImages.empty() == b.generatedImages.empty() &&
         a.firstTokenAppearDate == b.firstTokenAppearDate;
}

}  // namespace

std::shared_ptr<ToolbarContentModel> ToolbarContentModel::create(Dependencies dependencies) {
  return std::shared_ptr<ToolbarContentModel>(new ToolbarContentModel(std::move(dependencies)));
}

void ToolbarContentModel::appeared() {
  subscriptions_.clear();
  auto& chat = *d_.chat;
  auto& list = chat.conversationsManager->list();
  const models::Conversation selected = list.selectedConversation();
  isConversationEmpty_ = isEmpty(selected);
  followUpSuggestions_ = selected.messages.empty() ? std::vector<models::FollowUpSuggestion>{}
                                                   : selected.messages.back().followUpSuggestions;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();

  list.selectedConversationChanged()
      .sink([weak](const models::Conversation& c) {
        auto self = weak.lock();
        if (!self || self->isConversationEmpty_ == isEmpty(c)) return;
        self->isConversationEmpty_ = isEmpty(c);
        self->changed.send({});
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
  chat.chatConversationManager.startedRegeneratingForUserMessage
      .sink([weak](const models::Message&) {
        if (auto self = weak.lock()) self->clearForNewTurn();
      })
      .store(subscriptions_);
  chat.chatConversationManager.isTemporaryChat
      .sink([weak](bool temporary) {
        auto self = weak.lock();
        if (!self) return;
        self->isTemporaryChat_ = temporary;
        if (temporary && self->d_.composer) self->d_.composer->setTypeaheads(std::nullopt);
        self->changed.send({});
      })
      .store(subscriptions_);
  changed.send({});
}

void ToolbarContentModel::followUpsChanged(const models::Message& m) {
  if (m.followUpSuggestions.empty()) {
    if (followUpSuggestions_.empty()) return;
    followUpSuggestions_.clear();
    changed.send({});
    return;
  }
  const auto selected = d_.chat->conversationsManager->list().selectedConversation();
  if (!selected.messageTree.idToMessage().contains(m.localID)) return;
  if (followUpSuggestions_ == m.followUpSuggestions) return;
  followUpSuggestions_ = m.followUpSuggestions;
  changed.send({});
}

void ToolbarContentModel::steeringChanged(const models::Message& m) {
  const auto selected = d_.chat->conversationsManager->list().selectedConversation();
  auto& host = d_.chat->host();
  const auto change = steering_.apply(m, selected, [&host](foundation::Json properties) {
    host.logEvent("chat_model_steering_shown", properties, telemetry::allTrackers());
  });
  if (change != ModelSteeringOffer::Change::none) changed.send({});
}

void ToolbarContentModel::clearForNewTurn() {
  followUpSuggestions_.clear();
  steering_.clear();
  changed.send({});
}

bool ToolbarContentModel::dragged(double translationX, double translationY, bool hasTextSelection) {
  if (!ToolbarRows::swipeDismissesKeyboard(allowsButtonPresses_, hasTextSelection, translationX, translationY)) {
    return false;
  }
  if (d_.composer) d_.composer->becomeFirstResponder(false);
  allowsButtonPresses_ = false;
  const unsigned pause = ++pressesPause_;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  d_.loop.asyncAfter(kButtonPressesPause, [weak, pause] {
    auto self = weak.lock();
    if (!self || self->pressesPause_ != pause || self->allowsButtonPresses_) return;
    self->allowsButtonPresses_ = true;
    self->changed.send({});
  });
  changed.send({});
  return true;
}

void ToolbarContentModel::keyboardDidHide() {
  if (allowsButtonPresses_) return;
  allowsButtonPresses_ = true;
  changed.send({});
}

void ToolbarContentModel::textSetByProgram(const std::string& text) {
  if (!text.empty()) return;
  canShowPresets_ = false;
  const unsigned pause = ++presetsPause_;
  std::weak_ptr<ToolbarContentModel> weak = weak_from_this();
  d_.loop.asyncAfter(kPresetsPause, [weak, pause] {
    auto self = weak.lock();
    if (!self || self->presetsPause_ != pause) return;
    self->canShowPresets_ = true;
    self->changed.send({});
  });
  changed.send({});
}

ToolbarRowInputs ToolbarContentModel::rowInputs(ToolbarRowInputs base) const {
  base.isConversationEmpty = isConversationEmpty_;
  base.isTemporaryChat = isTemporaryChat_;
  base.hasFollowUps = !followUpSuggestions_.empty();
  base.hasSteeringOption = steering_.option().has_value();
  base.canShowPresets = canShowPresets_;
  if (d_.composer) {
    const auto& c = d_.composer->composition();
    base.textIsEmpty = c.text.empty();
    base.hasAttachments = !c.attachments.empty();
    base.isEditing = c.properties.isEditing;
    base.isEditingImage = c.properties.isEditingImage;
    base.requestsImageGeneration = c.properties.toolOverrides->has_image_gen() && c.properties.toolOverrides->image_gen();
  }
  return base;
}

}  // namespace zorb::input
