// The jump-to-bottom button: a circular button with a down chevron just
// above the input toolbar, shown while the user has scrolled up in a
// conversation that has messages. Tapping it scrolls the transcript to its
// end and makes it follow new content again.
//
// JumpDownModel decides when the button shows and what a tap does;
// JumpDownButton draws it as a view (40 points across, with 16 points at
// the sides and 6 below, none below when follow-ups sit inline) and fades
// and scales it in after 0.25 s, out at once; JumpDownWrapper is the same
// as a declarative node for the toolbar, which places it above its content
// (its lengths grow with the text size; it comes and goes with a scale
// from 0.3 and a fade).
//
// Main loop only. Subscriptions hold the model weakly.
//
//   auto jump = JumpDownModel::create(loop, chat, inlineFollowUps);
//   auto button = std::make_shared<JumpDownButton>(jump);
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/button.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

class JumpDownModel : public std::enable_shared_from_this<JumpDownModel> {
 public:
  static std::shared_ptr<JumpDownModel> create(runtime::MainLoop& loop, std::shared_ptr<chat::ChatViewModel> chat,
                                               bool inlineFollowUps);

  runtime::CurrentValueSubject<bool> isAtBottom{true};
  runtime::CurrentValueSubject<bool> stickToBottom{false};
  runtime::CurrentValueSubject<bool> isConversationEmpty{true};
  const bool inlineFollowUps;

  // Away from the end, not following it, and something to jump over.
  bool isVisible() const { return !isConversationEmpty.value() && !isAtBottom.value() && !stickToBottom.value(); }
  double bottomPadding() const { return inlineFollowUps ? 0 : 6; }
  // Follow the end again and scroll there.
  void jump();

 private:
  JumpDownModel(std::shared_ptr<chat::ChatViewModel> chat, bool inlineFollowUps)
      : inlineFollowUps(inlineFollowUps), chat_(std::move(chat)) {}
  std::shared_ptr<chat::ChatViewModel> chat_;
  runtime::CancellableSet cancellables_;
};

class JumpDownButton : public ui::Button {
 public:
  static constexpr double kLength = 40;
  explicit JumpDownButton(std::shared_ptr<JumpDownModel> model);
  std::string className() const override { return "JumpDownButton"; }
  const std::shared_ptr<JumpDownModel>& model() const { return model_; }
  ui::Size sizeThatFits(ui::Size) const override { return {kLength, kLength}; }

 private:
  void update();
  std::shared_ptr<JumpDownModel> model_;
  runtime::CancellableSet cancellables_;
  bool shown_ = false;
};

// The toolbar's declarative form: nothing for an empty conversation,
// else the button faded and scaled by the model's visibility. `touchRegion`
// wraps the button alone, inside the room kept around it, so a host that
// takes touches only in the regions it is told of leaves that room to what
// lies beneath. Faded out, the button takes no touches and the regions in
// it read as empty (`appui::takesTouches`).
ui::Node JumpDownWrapper(std::shared_ptr<JumpDownModel> model,
                         std::function<ui::Node(ui::Node)> touchRegion = {});

}  // namespace zorb::conversation
