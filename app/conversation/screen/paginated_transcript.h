// The declarative transcript's paginated content: the selected conversation
// as a column of message rows, never all of it at once. It keeps a window
// of the newest messages (a page counts at most 20 messages back from its
// anchor and stops early once their text passes 9,999 characters),
// renders the page before the window ahead while the user reads, and
// widens the window by one page when a scroll comes to rest near the top
// (at most one page per 2 s). While a conversation loads its rows are laid
// out transparent; they show once every row that appeared has announced
// the end of its rendering (or, for rows that never announce, after a
// bounded wait), and the transcript then jumps to its end or to a message
// that was asked for.
//
// `PaginatedTranscriptModel` holds the state and the steps (tested on the
// virtual clock); `ConversationViewPaginatedContent` draws it. Streaming
// never recomputes the window: a changed conversation reaches the model
// only when its message count, its last message or that message's state
// changed, and each row follows its own message.
//
// Main loop only. The subscriptions live from `start` to `stop` (the view
// on screen); they hold the model weakly.
//
//   auto model = PaginatedTranscriptModel::create({.loop = loop, .chat = chat, .contentLoader = signals});
//   Node column = ConversationViewPaginatedContent(model);
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/conversation/message/message_view.h"
#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation::message {
struct ContentLoaderSignals;
}

namespace zorb::conversation::screen {

// The number of messages, counted from the end, of the window that ends
// with the newest message and reaches back from `anchor` (the last message
// when none or not found): at most `kPageSize` messages are counted, the
// walk stops once their text passes 9,999 characters, and the message where
// it stops is included.
std::size_t windowLength(const std::vector<models::Message>& messages, const std::optional<std::string>& anchor);

// Whether two values of the selected conversation count as the same for the
// window: the same non-zero message count and a last message with the same
// id and state.
bool sameTail(const models::Conversation& a, const models::Conversation& b);

class PaginatedTranscriptModel : public ui::ObservableObject,
                                 public std::enable_shared_from_this<PaginatedTranscriptModel> {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<chat::ChatViewModel> chat;
    // The renderer's announcements: a row's view appeared, its rendering
    // finished. Required.
    std::shared_ptr<message::ContentLoaderSignals> contentLoader;
    // Renders these messages ahead of display; none: nothing is rendered
    // ahead.
    std::function<void(const std::vector<models::Message>&)> preload;
    // A companion is on screen when the view is made (the transcript is
    // then empty).
    bool showCharacters = false;
    // How long laid-out rows wait for their rendering announcements before
    // they show anyway.
    std::chrono::milliseconds revealTimeout{3000};
  };

  static constexpr std::size_t kPageSize = 20;
  static constexpr double kThrottleTime = 0.1;
  // Seconds of the loading placeholder above the window, and of the top
  // offset kept after a page load, at the default text size.
  static constexpr double kPlaceholderHeight = 100;

  // A missing chat view model or content loader stops the program with a
  // clear message.
  static std::shared_ptr<PaginatedTranscriptModel> create(Dependencies dependencies);
  ~PaginatedTranscriptModel() override;

  // The subscriptions of the view on screen; a second start does nothing.
  void start();
  void stop();

  // ---- State ----
  const std::optional<models::Conversation>& conversation() const { return conversation_; }
  // The local id of the conversation shown; the identity of the column.
  const std::string& conversationID() const { return conversationID_; }
  // The first message of the window, and of the page rendered ahead.
  runtime::CurrentValueSubject<std::optional<std::string>> startAt{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> cacheStartAt{std::nullopt};
  runtime::PassthroughSubject<std::monostate> resetState;
  runtime::CurrentValueSubject<bool> isLoadingMore{false};
  // A message to align to the top once the transcript shows.
  runtime::CurrentValueSubject<std::optional<std::string>> scrollToImageMessage{std::nullopt};
  const std::vector<models::Message>& visibleMessages() const { return visibleMessages_; }
  // The rows are laid out but transparent.
  bool isLoading() const { return isLoading_; }
  bool isContentLoaded() const { return isContentLoaded_; }
  bool isGenerating() const { return isGenerating_; }
  const std::set<std::string>& viewsAppeared() const { return viewsAppeared_; }
  const std::optional<double>& contentAdditionalTopInset() const { return contentAdditionalTopInset_; }
  bool showCharacters() const { return showCharacters_; }
  const std::shared_ptr<chat::ChatViewModel>& chat() const { return deps_.chat; }
  // The rows by message id: an unchanged row is not rebuilt; a new
  // conversation starts them afresh.
  message::MessageRows& rows() { return rows_; }

  // ---- Steps (the subscriptions call them; public for tests) ----
  void reset();
  void switchedToNewConversation();
  void switchedToConversationFromHistory(const std::string& conversationID);
  // A changed conversation that passed the same-tail filter.
  void takeChangedConversation(const models::Conversation& conversation);
  // A scroll came to rest: near the top, ask for the previous page.
  void scrollCameToRest();
  void loadPreviousPage();
  void viewAppeared(const std::string& id);
  void viewLoaded(const std::string& id);
  // The row of `id` came on screen (the appear action of a row, while
  // text selection is off).
  void rowAppeared(const std::string& id);
  void showWindow(const std::string& startAt);
  void renderPageAhead(const std::string& cacheStartAt);
  void messageWithImage(const models::Message& message);

 private:
  explicit PaginatedTranscriptModel(Dependencies dependencies);
  void setContentLoaded(bool loaded);
  void settle();
  void updateGenerating(const std::string& selected, const std::vector<std::string>& generating);
  void armRevealTimeout();
  void log(const std::string& line) const;
  void changed() { objectWillChange(); }

  Dependencies deps_;
  std::optional<models::Conversation> conversation_;
  std::string conversationID_;
  std::vector<models::Message> visibleMessages_;
  bool isLoading_ = false;
  bool isContentLoaded_ = false;
  bool isGenerating_ = false;
  std::set<std::string> viewsAppeared_;
  std::optional<double> contentAdditionalTopInset_;
  bool showCharacters_ = false;
  // Bumped by every reset: a pending reveal of an older load does nothing.
  std::uint64_t generation_ = 0;
  bool started_ = false;
  message::MessageRows rows_;
  runtime::CancellableSet cancellables_;
};

// The column: the window's rows (each a scroll item of the scroll model)
// under a loading placeholder while earlier messages exist, at most 700
// points wide (scaled), transparent while loading, padded at the bottom
// while a reply is generated and by the shared screen's bottom bar. Needs
// the message views' services in the environment.
ui::Node ConversationViewPaginatedContent(std::shared_ptr<PaginatedTranscriptModel> model);

}  // namespace zorb::conversation::screen
