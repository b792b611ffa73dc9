// SharedConversation: the screen that opens a conversation somebody shared
// by link. It loads the shared conversation into a chat view model of its
// own (its own conversation store, so the shared turns never enter the
// user's history unless continued), shows it in the transcript without a
// composer, and offers two buttons at the bottom: share the link again,
// and "Continue conversation", which copies it into the user's history on
// the server and switches the main screen to the copy.
//
// A load that fails on the network offers "Try again" (recorded as
// "shared_conversation_retry"); other failures show the error; a load cut
// short by the screen closing ends quietly. Log lines carry ids and error
// texts, never the conversation's messages.
//
// Main loop only. `SharedConversationModel` holds the state and the steps;
// `SharedConversationView` draws it, hosting the transcript controller the
// caller makes for the private chat view model.
//
//   auto shared = SharedConversationModel::create(deps, "abc123");
//   Node screen = SharedConversationView(shared, makeTranscript, dismiss);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/log_level.h"
#include "app/ui/alert_presenter.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::backend {
class ZorbBackendProtocol;
}

namespace zorb::conversation::screen {

class SharedConversationModel : public std::enable_shared_from_this<SharedConversationModel> {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    // The main screen's chat view model: its store is the user's history.
    std::shared_ptr<chat::ChatViewModel> parent;
    // A chat view model of its own: a new store, side bars and image
    // engine, the parent's user manager.
    std::function<std::shared_ptr<chat::ChatViewModel>()> makePrivateChat;
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
    // The web app's address the share path goes under ("https://zorb.ai").
    std::string webBase;
    // Alerts and the share sheet; nothing is shown without them.
    std::shared_ptr<const appui::AlertPresenter> alerts;
    // Scrolls the main transcript to its end (after a copy).
    std::function<void()> scrollMainTranscriptToBottom;
  };

  static std::shared_ptr<SharedConversationModel> create(Dependencies dependencies, std::string shareLinkID);

  const std::string& shareLinkID() const { return shareLinkID_; }
  // The private chat view model, made on first use.
  const std::shared_ptr<chat::ChatViewModel>& chat();

  // The shared conversation is in the private store.
  runtime::CurrentValueSubject<bool> finishedLoadingConversation{false};
  // The bottom bar's size, for transcripts that pad themselves for it;
  // none until the bar shows.
  runtime::CurrentValueSubject<std::optional<ui::Size>> toolbarSize{std::nullopt};
  // A copy request is running.
  runtime::CurrentValueSubject<bool> isContinueConversationLoading{false};

  // Loads the shared conversation into the private store.
  runtime::Task<void> load();
  // Runs `load` as the screen's task: a later start or the model's end
  // cancels the earlier one.
  void startLoad();
  // The share sheet with the link, or the "Invalid URL: " line.
  void share();
  // Copies the conversation into the user's history and switches to it; a
  // press while a copy runs does nothing.
  runtime::Task<void> continueConversation();
  // The screen went: a load still running is cancelled and ends quietly.
  void closed();
  // "Try again" of the network alert: recorded, then loaded again.
  void retry();
  runtime::MainLoop& loop() const { return deps_.loop; }
  // The share address: the web base, "/share/" and the id as one path
  // segment (percent-encoded).
  std::string shareAddress() const;

 private:
  SharedConversationModel(Dependencies dependencies, std::string shareLinkID);
  void log(const std::string& line, telemetry::LogLevel level) const;

  Dependencies deps_;
  std::string shareLinkID_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::optional<runtime::TaskHandle<void>> loadTask_;
  // Set once the user's copy exists: a press that lands after a copy has
  // finished (a double tap on a fast connection) makes no second copy.
  bool copied_ = false;
};

ui::Node SharedConversationView(
    std::shared_ptr<SharedConversationModel> model,
    std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<chat::ChatViewModel>&)> makeTranscript,
    std::function<void()> dismiss);

}  // namespace zorb::conversation::screen
