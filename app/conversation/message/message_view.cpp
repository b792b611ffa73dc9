/*
 * Builds one message's row and feeds its model from the store. The model is kept in the row's
 * state, shared with the drawn branch through the environment, and refreshed in two ways: once
 * when a reply appears, then by the throttled subscription. MessageRows keeps the finished nodes
 * by id, so the conversation and message captured in a row stay those of its first request.
 */
#include "app/conversation/message/message_view.h"

#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/conversation/message/lazy_state.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/user_message_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

ui::Node MessageView::body() const {
  return Component([view = *this](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    auto viewModel = lazyState<ZorbMessageViewModel>(ctx, [&] { return ZorbMessageViewModel::create(view.message); });
    const std::string messageID = view.messageID();

    Node branch;
    if (view.sender() == models::Sender::user) {
      // A user's row reports itself loaded right after it appears, in that order, and does so each
      // time it appears.
      branch = UserMessageView(view.conversation).onAppear([services, messageID] {
        if (!services) return;
        services->contentLoader->viewAppeared.send(messageID);
        services->contentLoader->viewLoaded.send(messageID);
      });
    } else {
      branch = (services && services->replyView ? services->replyView(view.conversation, messageID) : EmptyNode())
                   .onAppear([services, viewModel, messageID] {
                     if (!services || !services->chat) return;
                     // The captured message may be older than the store's by the time the row
                     // appears, so the current one is sent to the model. `m` points into
                     // `selected`, which therefore has to stay a named local until the send is
                     // done.
                     const auto selected = services->chat->conversationsManager()->list().selectedConversation();
                     if (const models::Message* m = selected.messageTree.find(messageID)) {
                       viewModel->messageUpdate.send(*m);
                     }
                   });
    }
    Node row = ZStack(ui::Alignment::center(), {branch}).environmentObject(viewModel);
    runtime::Executor* loop = services ? services->mainLoop() : nullptr;
    auto changes = services ? services->messageChangesOf(messageID) : std::nullopt;
    // Without a loop or a source of changes the row is still drawn, but it gets no live updates.
    if (!loop || !changes) return row;
    // The subscription holds the model weakly, so it does not keep the model alive; a change that
    // arrives after the model is gone is ignored.
    std::weak_ptr<ZorbMessageViewModel> weak = viewModel;
    const double throttleTime = view.throttleTime;
    return row.onReceive([changes, loop, throttleTime, messageID, weak]() -> std::function<void()> {
      // Held through a shared pointer so that the returned cleanup function, which must be
      // copyable, can own the subscription and cancel it.
      auto sub = std::make_shared<runtime::Cancellable>(
          messageUpdates(*changes, messageID, throttleTime, *loop).sink([weak](const models::Message& m) {
            if (auto model = weak.lock()) model->messageUpdate.send(m);
          }));
      return [sub] { sub->cancel(); };
    });
  });
}

runtime::Publisher<models::Message> messageUpdates(const runtime::Publisher<models::Message>& changes,
                                                   std::string messageID, double throttleTime,
                                                   runtime::Executor& loop) {
  const auto interval =
      std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(throttleTime));
  // Filters before throttling. The other way round, if "a" and then "b" changed within one 0.1
  // second interval, only "b" would pass the throttle and the row for "a" would miss its change.
  return changes.filter([messageID = std::move(messageID)](const models::Message& m) { return m.localID == messageID; })
      .throttle(interval, loop, true);
}

// The body is built only when the id is not yet known; otherwise the new `view` is ignored apart
// from its id.
ui::Node MessageRows::row(const MessageView& view) {
  auto it = rows_.find(view.messageID());
  if (it == rows_.end()) it = rows_.emplace(view.messageID(), view.body().id(view.messageID())).first;
  return it->second;
}

// An empty `ids` forgets every row. A forgotten id gets a new node, built from the view then
// passed, the next time `row` is asked for it.
void MessageRows::retainOnly(const std::vector<std::string>& ids) {
  std::erase_if(rows_, [&](const auto& entry) { return std::find(ids.begin(), ids.end(), entry.first) == ids.end(); });
}

}  // namespace zorb::conversation::message
