/*
 * Offers a button that takes the transcript back to its end, once as a control and once as a
 * declarative node, both driven by one model. The model mirrors the chat's at-bottom and
 * stick-to-bottom state and notes whether the selected conversation is empty. A change in one of
 * these three makes both forms ask the model again whether to show. A press goes the other way: it
 * calls the model's jump, which raises the chat's shared scroll flags and then asks for the
 * scroll. An empty conversation removes the button outright, while otherwise it only fades.
 */
#include "app/conversation/jump_down_button.h"

#include <chrono>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/touch_region.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace std::chrono_literals;

// The model owns these subscriptions, so their closures hold it weakly; a strong reference would
// form a cycle and keep it alive.
std::shared_ptr<JumpDownModel> JumpDownModel::create(runtime::MainLoop& loop, std::shared_ptr<chat::ChatViewModel> chat,
                                                     bool inlineFollowUps) {
  auto model = std::shared_ptr<JumpDownModel>(new JumpDownModel(chat, inlineFollowUps));
  std::weak_ptr<JumpDownModel> weak = model;
  auto& scroll = *chat->zorbScrollViewModel();
  model->cancellables_.push_back(scroll.isAtBottom.removeDuplicates().sink([weak](bool v) {
    if (auto self = weak.lock()) self->isAtBottom.send(v);
  }));
  model->cancellables_.push_back(scroll.stickToBottom.removeDuplicates().sink([weak](bool v) {
    if (auto self = weak.lock()) self->stickToBottom.send(v);
  }));
  auto& list = chat->conversationsManager()->list();
  // Set directly, so that a view built at once has the right answer without waiting for the
  // throttled updates below.
  model->isConversationEmpty.send(list.selectedConversation().messages.empty());
  model->cancellables_.push_back(
      // Only whether it is empty is kept until the throttle lets it through,
      // not a copy of the conversation.
      list.selectedConversationChanged()
          .map([](const models::Conversation& c) { return c.messages.empty(); })
          .throttle(100ms, loop, true)
          .sink([weak](const bool& empty) {
            auto self = weak.lock();
            // The conversation changes far more often than it turns empty or stops being so, and
            // passing on each report would redraw the views for nothing.
            if (self && self->isConversationEmpty.value() != empty) self->isConversationEmpty.send(empty);
          }));
  return model;
}

// Must run on the UI thread. The flags go up before the scroll is asked for, so that following the
// end is already on when the transcript moves.
void JumpDownModel::jump() {
  ZORB_ASSERT_UI_THREAD();
  auto& scroll = *chat_->zorbScrollViewModel();
  scroll.stickToBottom.send(true);
  scroll.allowContentSizeChanges.send(true);
  scroll.allowContentUpdates.send(true);
  scroll.scrollToBottomSubject.send({});
  // The direct scroll needs the content size, so it is made only when the chat has a scroll view
  // at that moment.
  if (auto view = scroll.scrollView()) scroll.scrollToBottom(view->contentSize());
}

JumpDownButton::JumpDownButton(std::shared_ptr<JumpDownModel> model) : model_(std::move(model)) {
  setImage(ui::Image::systemNamed("chevron.down", 20));
  setBackgroundColor(ui::Color::system(ui::SystemColor::secondarySystemBackground));
  // Half the side length makes a circle, as long as the button is laid out as a square of kLength.
  layer().cornerRadius = kLength / 2;
  layer().borderWidth = 1;
  layer().borderColor = ui::Color::system(ui::SystemColor::separator);
  layer().shadowColor = ui::Color::black();
  layer().shadowOpacity = 0.05;
  layer().shadowRadius = 10;
  layer().shadowOffset = {0, 8};
  setAccessibilityLabel("Jump down");
  std::weak_ptr<JumpDownModel> weak = model_;
  addAction(ui::ControlEvent::primaryActionTriggered, [weak](ui::Control&) {
    if (auto m = weak.lock()) m->jump();
  });
  // Captures the bare this, which is sound only because the subscriptions are members of the
  // button and go with it.
  auto refresh = [this](bool) { update(); };
  cancellables_.push_back(model_->isAtBottom.sink(refresh));
  cancellables_.push_back(model_->stickToBottom.sink(refresh));
  cancellables_.push_back(model_->isConversationEmpty.sink(refresh));
}

void JumpDownButton::update() {
  const bool visible = model_->isVisible();
  if (visible == shown_ && (isHidden() == !visible)) return;
  shown_ = visible;
  // Hidden outright only for an empty conversation. In the other cases the alpha does the work, as
  // a hidden view could not show its fade out.
  setHidden(model_->isConversationEmpty.value());
  auto apply = [this, visible] {
    setAlpha(visible ? 1 : 0);
    setTransform(visible ? ui::AffineTransform::identity() : ui::AffineTransform::scale(0.8, 0.8));
  };
  if (ui::Window* w = window()) {
    // Showing waits 0.25 s and then fades for 0.3 s, so the button is fully there after 0.55 s;
    // hiding starts at once.
    ui::ViewAnimator::make(w->timeline(), *this)
        ->animate({.duration = 0.3, .delay = visible ? 0.25 : 0, .timing = ui::Timing::linear()}, apply);
  } else {
    apply();
  }
}

ui::Node JumpDownWrapper(std::shared_ptr<JumpDownModel> model, std::function<ui::Node(ui::Node)> touchRegion) {
  using namespace ui::nodes;
  return Component([model, touchRegion = std::move(touchRegion)](ui::BuildContext& ctx) {
    // The count itself is never shown. Raising it makes the component build again, and each build
    // reads the state afresh from the model.
    auto tick = ctx.state<int>(0);
    const double length = appui::scaledMetric(ctx, JumpDownButton::kLength);
    const double bottom = model->inlineFollowUps ? 0 : appui::scaledMetric(ctx, 6);
    std::weak_ptr<JumpDownModel> weak = model;
    // Stays empty for an empty conversation, which takes the button out of the tree and brings its
    // transition into play. At the transcript's end the button stays in the tree at opacity 0.
    ui::Node content = EmptyNode();
    if (!model->isConversationEmpty.value()) {
      const bool visible = model->isVisible();
      const ui::ShapeSpec circle{.kind = ui::ShapeKind::circle};
      ui::Node label = ImageNode(ui::Image::systemNamed("chevron.down"))
                           .font(ui::Font::preferred(ui::TextStyle::title3))
                           .frame(length, length)
                           .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle))
                           .overlay(Circle().stroke(ui::Color::system(ui::SystemColor::secondaryLabel), 1))
                           .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                           .shadow(ui::Color::black().opacity(0.05), 10, 0, 8);
      ui::Animation fade = ui::Animation::linear(0.3);
      if (visible) fade.delay = 0.25;
      ui::Node button = Button(label,
                               [weak] {
                                 if (auto m = weak.lock()) m->jump();
                               })
                            .accessibilityLabel("Jump down")
                            .accessibilityIdentifier("JumpDownButton")
                            .scaleEffect(visible ? 1 : 0.8)
                            .opacity(visible ? 1 : 0)
                            .animation(fade, visible);
      // The padding below is room around the button, not part of it: a
      // touch there belongs to the transcript or the composer beneath.
      if (touchRegion) button = touchRegion(std::move(button));
      // Faded out, it takes no touch and its region reads empty, whatever
      // its host says of the transcript's end (the toolbar hears of it
      // throttled, and the button also goes while the transcript follows
      // its end): what shows beneath gets the touches there.
      button = appui::takesTouches(std::move(button), visible);
      content = std::move(button)
                    .padding(ui::Edge::horizontal, 16)
                    .padding(ui::Edge::bottom, bottom)
                    .transition(ui::AnyTransition::scale(0.3).combined(ui::AnyTransition::opacity()));
    }
    // The stack is there even when its content is empty, so the subscriptions below stay attached
    // and can bring the button back.
    return VStack({.alignment = ui::HorizontalAlignment::center}, {content})
        .animation(ui::Animation::spring(0.3, 1), model->isConversationEmpty.value())
        .onReceive([weak, tick]() -> std::function<void()> {
          // Shared, because the cleanup closure returned below has to keep the subscriptions alive
          // until it clears them.
          auto subscriptions = std::make_shared<runtime::CancellableSet>();
          auto self = weak.lock();
          if (!self) return [] {};
          auto redraw = [tick](bool) { tick.set(tick.get() + 1); };
          // The first value is dropped since this build has already read it; acting on it would
          // only cause another build.
          self->isAtBottom.dropFirst().sink(redraw).store(*subscriptions);
          self->stickToBottom.dropFirst().sink(redraw).store(*subscriptions);
          self->isConversationEmpty.dropFirst().sink(redraw).store(*subscriptions);
          return [subscriptions] { subscriptions->clear(); };
        })
        .accessibilityIdentifier("JumpDownWrapper");
  });
}

}  // namespace zorb::conversation
