/*
 * Turns a press on the share button into a backend call that needs the reply's response id, and
 * holds the press back while that id is missing. The view keeps one ShareLinkRequest in its state
 * and hands it the current message on each evaluation. A press enters through getShareLink, which
 * shares at once, fails at once or parks its completion in waiting_. A parked completion leaves
 * through setMessage, cancelWait or the time limit, and whichever comes first empties waiting_, so
 * the others find nothing to complete.
 */
#include "app/conversation/response/share_link_view.h"

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend.h"
#include "app/conversation/response/reply_services.h"
#include "app/session/zorb_model.h"
#include "app/ui/await_button_view.h"
#include "app/ui/button_view.h"
#include "app/ui/show_after_delay.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::conversation::reply {

namespace {

// A finished or failed reply gets no id any more; a stopped (cancelled)
// one is told its id afterwards.
bool endedWithoutID(const models::Message& m) {
  using Case = models::Message::State::Case;
  return !m.responseID && (m.state.is(Case::finished) || m.state.is(Case::failed));
}

}  // namespace

void ShareLinkRequest::setMessage(const models::Message& message) {
  ZORB_ASSERT_UI_THREAD();
  // Must be worked out before message_ is overwritten on the next line, since it compares the
  // incoming id with the stored one.
  const bool gotID = message.responseID && (!message_ || message_->responseID != message.responseID);
  message_ = message;
  if (!waiting_) return;
  if (gotID) {
    services_->log("Received response ID in await for share (response was stopped): " + *message.responseID,
                   telemetry::LogLevel::success);
    // The exchange empties waiting_ before the completion is handed on, so a later message or the
    // timer cannot run it a second time.
    share(*message.responseID, std::exchange(waiting_, nullptr));
  } else if (endedWithoutID(message)) {
    std::exchange(waiting_, nullptr)(Error("share", kEndedWithoutID));
  }
}

void ShareLinkRequest::getShareLink(Completion done) {
  ZORB_ASSERT_UI_THREAD();
  const std::optional<std::string> id = message_ ? message_->responseID : std::nullopt;
  services_->log("Get share link, responseID: " + id.value_or(""), telemetry::LogLevel::info);
  if (id) return share(*id, std::move(done));
  if (message_ && endedWithoutID(*message_)) return done(Error("share", kEndedWithoutID));
  waiting_ = std::move(done);
  // The number ties a timer to its wait. If wait 1 is cancelled after 5 s and a new press at 10 s
  // starts wait 2, the first timer fires at 30 s, sees 1 against 2 and does nothing; wait 2 keeps
  // its full time until 40 s. Without a chat there is no loop to set a timer on, and only
  // setMessage or cancelWait ends the wait.
  const std::uint64_t number = ++waitNumber_;
  if (services_->chat) {
    std::weak_ptr<ShareLinkRequest> weak = weak_from_this();
    services_->chat->loop().asyncAfter(kMaxWait, [weak, number] {
      auto self = weak.lock();
      if (self && self->waiting_ && self->waitNumber_ == number) {
        std::exchange(self->waiting_, nullptr)(Error("share", kNoIDYet));
      }
    });
  }
}

void ShareLinkRequest::cancelWait() {
  ZORB_ASSERT_UI_THREAD();
  if (waiting_) std::exchange(waiting_, nullptr)(Error("share", kLeftScreen));
}

void ShareLinkRequest::share(const std::string& responseID, Completion done) {
  auto chat = services_->chat;
  if (!chat) return done(Error("share", "No backend to share with"));
  // The lambda captures nothing and takes all it needs as by-value parameters, because those are
  // kept in the coroutine while it is suspended, whereas captures would die with the lambda when
  // share returns. The request object is not among them, so a call under way still completes after
  // the request is gone.
  auto run = [](std::shared_ptr<chat::ChatViewModel> chat, std::string conversationID, std::string responseID,
                Completion done) -> runtime::Task<void> {
    auto url = co_await chat->zorbAPI()->backend()->sharing().shareConversation(std::move(conversationID), std::move(responseID));
    if (url.ok()) {
      done(url.value());
    } else {
      done(backend::toError(url.error()));
    }
  };
  runtime::spawnDetached(chat->loop(), run(chat, conversationID_, responseID, std::move(done)));
}

ui::Node ShareLinkView(std::string conversationID, const models::Message& message,
                       std::function<void(const std::string& url)> action, ui::Node label, double length) {
  return ui::nodes::Component([conversationID, message, action, label, length](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    struct Holder {
      std::shared_ptr<ShareLinkRequest> request;
    };
    auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    // Created only while the holder is empty, so later evaluations reuse the same request and a
    // wait survives them. It keeps the services and conversation id of the evaluation that created
    // it.
    if (!holder->request) holder->request = std::make_shared<ShareLinkRequest>(services, conversationID);
    std::weak_ptr<ShareLinkRequest> weak = holder->request;
    // Applied after this evaluation: a waiting request may complete.
    if (services->chat) {
      services->chat->loop().async([weak, message] {
        if (auto r = weak.lock()) r->setMessage(message);
      });
    } else {
      holder->request->setMessage(message);
    }
    auto firstURL = !message.generatedImages.empty() ? message.generatedImages.front().url : std::nullopt;
    return appui::AwaitButtonView<std::string>(
               true,
               [weak](appui::AwaitButtonModel<std::string>::Completion done) {
                 if (auto r = weak.lock()) r->getShareLink(std::move(done));
               },
               action,
               [label, length](bool pressed, bool loading) {
                 return appui::loadingOverlay(appui::pressedEffect(label.frame(length, length), pressed), loading,
                                              false)
                     .contentShape(ui::ShapeSpec{});
               })
        .accessibilityLabel("Shared")
        .onAppear([services, firstURL] {
          // Warms the pipeline's cache with the reply's first picture.
          if (!firstURL || !services->imageRequest || !services->loadImage) return;
          auto request = services->imageRequest(*firstURL);
          if (!request) return;
          std::string url = *firstURL;
          services->loadImage(*request, [services, url](Result<ui::Image> image) {
            if (!image) services->log("Couldn't download image " + url + ": " + image.error().describe(), telemetry::LogLevel::error);
          });
        })
        .onDisappear([weak] {
          // Ends only a press still waiting for its id. Once the backend call has started,
          // waiting_ is empty and the call runs on to its own result.
          if (auto r = weak.lock()) r->cancelWait();
        });
  });
}

}  // namespace zorb::conversation::reply
