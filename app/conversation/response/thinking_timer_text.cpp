#include "app/conversation/response/thinking_timer_text.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/reply_services.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

long wholeSecondsBetween(foundation::Date start, foundation::Date now) {
  const double elapsed = now.timeIntervalSince(start);
  if (!std::isfinite(elapsed)) return 0;
  return static_cast<long>(std::trunc(elapsed));
}

bool isTerminalReply(const models::Message& message) {
  using Case = models::Message::State::Case;
  const Case c = message.state.which();
  return c == Case::failed || c == Case::cancelled || c == Case::finished;
}

namespace {

// What the timer keeps across redraws; `redraw` asks for a new body.
struct TimerModel {
  runtime::MainLoop* loop = nullptr;
  std::optional<foundation::Date> thinkingFirst;
  std::optional<foundation::Date> plumbexFirst;
  std::optional<foundation::Date> firstToken;
  long seconds = 0;
  bool isFinished = false;
  bool isDone = false;
  bool allowContentUpdates = true;
  bool ended = false;
  bool timerRunning = false;
  runtime::Cancellable timer;
  runtime::Cancellable debounce;
  std::vector<runtime::Cancellable> subscriptions;
  std::function<void()> redraw;

  std::optional<foundation::Date> start() const { return thinkingFirst ? thinkingFirst : plumbexFirst; }
  bool hasNoTiming() const { return !thinkingFirst && !plumbexFirst; }
  foundation::Date now() const { return foundation::Date::now(loop->clock()); }
  void refresh() {
    if (auto s = start()) seconds = wholeSecondsBetween(*s, now());
  }
  // Runs after anything that may end thinking: the first time it has
  // ended, the timer stops and, while updates are allowed, "done" is shown.
  void checkEnded() {
    const bool nowEnded = isFinished || firstToken.has_value();
    if (nowEnded && !ended) {
      timer.cancel();
      timerRunning = false;
      if (allowContentUpdates) isDone = true;
    }
    ended = nowEnded;
  }
  void stop() {
    timer.cancel();
    debounce.cancel();
    for (auto& s : subscriptions) s.cancel();
    subscriptions.clear();
  }
};

}  // namespace

Node ThinkingTimerText(ThinkingTimerContent content) {
  return Component([content = std::move(content)](ui::BuildContext& ctx) -> Node {
    auto services = ctx.environmentObject<ReplyServices>();
    auto messageModel = ctx.environmentObject<message::ZorbMessageViewModel>();
    auto held = ctx.state<std::shared_ptr<TimerModel>>(nullptr);
    auto revision = ctx.state<long>(0);
    runtime::MainLoop* loop = services ? services->mainLoop() : nullptr;
    if (!held.get()) {
      auto made = std::make_shared<TimerModel>();
      made->loop = loop;
      held.set(made);
    }
    std::shared_ptr<TimerModel> model = held.get();
    model->redraw = [revision] { revision.set(revision.get() + 1); };

    Node body = VStack({content(model->hasNoTiming(), model->isDone, model->seconds)});
    if (!loop) return body;
    std::weak_ptr<TimerModel> weak = model;
    std::shared_ptr<chat::ChatViewModel> chat = services->chat;
    return body.onReceive([weak, messageModel, chat]() -> std::function<void()> {
      auto model = weak.lock();
      if (!model) return [] {};
      // Appearing: the count so far, then a tick every second.
      model->refresh();
      if (!model->ended) {
        model->timerRunning = true;
        model->timer = model->loop->scheduleTimer(std::chrono::seconds(1), true, [weak, chat] {
          auto m = weak.lock();
          if (!m) return;
          const bool allowed = chat ? chat->zorbScrollViewModel()->allowContentUpdates.value() : true;
          if (!allowed) return;
          m->refresh();
          m->redraw();
        });
      }
      if (chat) {
        model->subscriptions.push_back(
            chat->zorbScrollViewModel()->allowContentUpdates.sink([weak](const bool& allowed) {
              auto m = weak.lock();
              if (!m) return;
              m->allowContentUpdates = allowed;
              if (allowed) m->isDone = m->ended;
              m->redraw();
            }));
      }
      if (messageModel) {
        model->subscriptions.push_back(messageModel->messageUpdate.sink([weak](const models::Message& message) {
          auto m = weak.lock();
          if (!m) return;
          if (message.thinkingFirstTokenAppearDate != m->thinkingFirst) {
            m->thinkingFirst = message.thinkingFirstTokenAppearDate;
            if (m->thinkingFirst) m->seconds = wholeSecondsBetween(*m->thinkingFirst, m->now());
          }
          if (message.plumbexItemsFirstTokenAppearDate != m->plumbexFirst) {
            m->plumbexFirst = message.plumbexItemsFirstTokenAppearDate;
            if (m->plumbexFirst) m->seconds = wholeSecondsBetween(*m->plumbexFirst, m->now());
          }
          if (message.firstTokenAppearDate != m->firstToken) m->firstToken = message.firstTokenAppearDate;
          m->checkEnded();
          // The terminal state counts only once the updates settle.
          const bool terminal = isTerminalReply(message);
          m->debounce = m->loop->scheduleTimer(std::chrono::milliseconds(500), false, [weak, terminal] {
            auto m = weak.lock();
            if (!m) return;
            if (m->isFinished != terminal) {
              m->isFinished = terminal;
              m->checkEnded();
            }
            m->redraw();
          });
          m->redraw();
        }));
      }
      return [weak] {
        if (auto m = weak.lock()) m->stop();
      };
    });
  });
}

}  // namespace zorb::conversation::reply
