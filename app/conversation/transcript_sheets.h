// TranscriptSheets: the sheets the conversation screen presents over its
// transcript (a reply's sources, its referenced conversations, the report
// of an issue, the reasoning of a reply) and the screen's side of its
// message cells (MessageCellDelegate): the chat view model, the main
// screen's reading of replies, child controllers and sheets, all presented
// from the screen's controller. Every sheet puts the keyboard away first.
//
// Owned by the screen (ConversationViewController), which it must not
// outlive; the screen hands it to its cells as a pointer that shares the
// screen's ownership, so a cell holding its delegate holds the screen.
// Main loop only.
//
//   TranscriptSheets sheets({.screen = *this, .loop = loop, .chat = chat, .main = main,
//                            .replyCells = services, .dismissKeyboard = [this] { dismissKeyboard(); }});
//   sheets.presentSources(request);
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/conversation/cells/message_cell_delegate.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/conversation/main_screen_state.h"
#include "app/models/conversation.h"
#include "app/models/survey.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {
class ChatViewModel;
struct SourcesIDWrapper;
}
namespace zorb::conversation::reply {
struct ReplyServices;
}

namespace zorb::conversation {

class TranscriptSheets : public MessageCellDelegate {
 public:
  struct Dependencies {
    // The controller the sheets are presented from and children adopted by.
    ui::ViewController& screen;
    runtime::MainLoop& loop;
    std::shared_ptr<chat::ChatViewModel> chat;
    std::shared_ptr<MainScreenState> main;
    // The reply cells' gates, parameters and markdown services, which the
    // declarative sheets read too.
    ZorbMessageCell::Services replyCells;
    // Puts the keyboard away before a sheet goes up.
    std::function<void()> dismissKeyboard;
  };

  explicit TranscriptSheets(Dependencies dependencies);

  // ---- MessageCellDelegate ----
  std::shared_ptr<chat::ChatViewModel> getChatViewModel() override { return chat_; }
  std::shared_ptr<markdown::MainScreenReading> getMainViewModel() override { return main_->replyViews; }
  void addChild(std::shared_ptr<ui::ViewController> child) override;
  void presentReasoningView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper) override;
  // Puts the keyboard away first: left up, it would take most of a sheet at
  // its medium height and push the sheet's title out of it.
  void presentSheet(std::shared_ptr<ui::ViewController> controller) override;
  ui::ViewController& asViewController() override { return screen_; }

  // The sources sheet for a request on the store's channel: pages and posts
  // without repeats, the request's segment, medium and large detents when
  // collapsible, else 0.99 of the available height.
  void presentSources(const chat::SourcesIDWrapper& request);
  // The "Referenced Conversations" sheet of a reply of `shown`, as a page
  // sheet with medium and large detents and a grabber; nothing without a
  // shown conversation that exists on the server.
  void presentMemories(const models::Conversation* shown, const models::Message& reply);
  // The report-issue sheet for a reply or a survey (categories only without
  // a survey) as a page sheet with medium and large detents and a grabber.
  void presentReportIssue(std::optional<models::Message> message, std::optional<models::Survey> survey);
  // What the declarative sheets of this screen read of the app.
  std::shared_ptr<reply::ReplyServices> declarativeSheetServices() const;

 private:
  // Presents `controller` as a page sheet with medium and large detents and
  // a grabber.
  void presentResizable(std::shared_ptr<ui::ViewController> controller);

  ui::ViewController& screen_;
  runtime::MainLoop& loop_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<MainScreenState> main_;
  ZorbMessageCell::Services replyCells_;
  std::function<void()> dismissKeyboard_;
};

}  // namespace zorb::conversation
