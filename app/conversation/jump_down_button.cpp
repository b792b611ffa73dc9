#include "app/conversation/jump_down_button.h"

#include <chrono>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace std::chrono_literals;

std::shared_ptr<JumpDownModel> JumpDownModel::create(runtime::MainLoop& loop, std::shared_ptr<chat::ChatViewModel> chat,
                                                     std::shared_ptr<TranscriptScrollState> scrollState,
                                                     bool inlineFollowUps) {
  auto model = std::shared_ptr<JumpDownModel>(new JumpDownModel(chat, scrollState, inlineFollowUps));
  std::weak_ptr<JumpDownModel> weak = model;
  auto& scroll = *scrollState;
  model->cancellables_.push_back(scroll.isAtBottom.removeDuplicates().sink([weak](bool v) {
    if (auto self = weak.lock()) self->isAtBottom.send(v);
  }));
  model->cancellables_.push_back(scroll.stickToBottom.removeDuplicates().sink([weak](bool v) {
    if (auto self = weak.lock()) self->stickToBottom.send(v);
  }));
  auto& list = chat->conversationsManager->list();
  model->isConversationEmpty.send(list.selectedConversation().messages.empty());
  model->cancellables_.push_back(
      list.selectedConversationChanged().throttle(100ms, loop, true).sink([weak](const models::Conversation& c) {
        auto self = weak.lock();
        if (self && self->isConversationEmpty.value() != c.messages.empty()) self->isConversationEmpty.send(c.messages.empty());
      }));
  return model;
}

void JumpDownModel::jump() {
  scroll_->stickToBottom.send(true);
  chat_->zorbScrollViewModel.allowContentSizeChanges.send(true);
  chat_->zorbScrollViewModel.allowContentUpdates.send(true);
  scroll_->scrollToBottomSubject.send({});
}

JumpDownButton::JumpDownButton(std::shared_ptr<JumpDownModel> model) : model_(std::move(model)) {
  setImage(ui::Image::systemNamed("chevron.down", 20));
  backgroundColor = ui::Color::system(ui::SystemColor::secondarySystemBackground);
  layer().cornerRadius = kLength / 2;
  layer().borderWidth = 1;
  layer().borderColor = ui::Color::system(ui::SystemColor::separator);
  layer().shadowColor = ui::Color::black();
  layer().shadowOpacity = 0.05;
  layer().shadowRadius = 10;
  layer().shadowOffset = {0, 8};
  accessibilityLabel = "Jump down";
  std::weak_ptr<JumpDownModel> weak = model_;
  addAction(ui::ControlEvent::primaryActionTriggered, [weak](ui::Control&) {
    if (auto m = weak.lock()) m->jump();
  });
  auto refresh = [this](bool) { update(); };
  cancellables_.push_back(model_->isAtBottom.sink(refresh));
  cancellables_.push_back(model_->stickToBottom.sink(refresh));
  cancellables_.push_back(model_->isConversationEmpty.sink(refresh));
}

void JumpDownButton::update() {
  const bool visible = model_->isVisible();
  if (visible == shown_ && (isHidden() == !visible)) return;
  shown_ = visible;
  setHidden(model_->isConversationEmpty.value());
  auto apply = [this, visible] {
    setAlpha(visible ? 1 : 0);
    setTransform(visible ? ui::AffineTransform::identity() : ui::AffineTransform::scale(0.8, 0.8));
  };
  if (ui::Window* w = window()) {
    ui::ViewAnimator::make(w->timeline(), *this)
        ->animate({.duration = 0.3, .delay = visible ? 0.25 : 0, .timing = ui::Timing::linear()}, apply);
  } else {
    apply();
  }
}

}  // namespace zorb::conversation
