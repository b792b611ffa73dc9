// ConversationViewController: the selected conversation as a vertically
// scrolling transcript. It places message cells in its own scroll view by
// hand: rows (DisplayItem) are built from the conversation's messages; only
// the last `loadedItemsCount` rows are laid out (the loaded range), and only
// rows within half a screen of the visible area keep a cell attached, the
// others going back to a pool per reuse identifier.
//
// The road of a streamed reply: the store's selected-conversation changes
// arrive at most every 0.1 s (the latest); the rows are rebuilt, the replies
// whose value changed are rendered by the chat's content loader off the main
// loop, then the changed rows are measured again, the others moved, the
// cells near the visible area attached, and the transcript either follows
// the bottom or keeps its offset. Earlier rows load a page at a time when
// the user scrolls within one screen of the top, keeping the rows on screen
// in place.
//
// Insets: the toolbar, the follow-up strip, the read-aloud bar and the
// keyboard are kept clear through the scroll view's bottom inset; the scroll
// view itself ends at the bottom safe area.
//
// Main loop only. Made with `create` (subscriptions and cells hold it
// weakly); subscriptions live from creation and end with the controller.
//
//   auto transcript = ConversationViewController::create({.loop = loop, .mainViewModel = main,
//                                                         .chatViewModel = chat, .toolbar = sizes});
//   window->setRootViewController(transcript);
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/conversation/cells/message_cell.h"
#include "app/conversation/cells/message_cell_delegate.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/conversation/keyboard_changes.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/conversation/transcript/display_item.h"
#include "app/models/conversation.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class AssetsManager;
class ChatViewModel;
struct SourcesIDWrapper;
}
namespace zorb::appui {
class ZorbScrollViewModel;
}
namespace zorb::conversation::reply {
struct ReplyServices;
}

namespace zorb::conversation {

// Makes a cell for a reuse identifier; null for an unknown one.
using MessageCellFactory = std::function<std::shared_ptr<MessageCell>(const std::string& reuseIdentifier)>;

class ConversationViewController : public ui::ViewController,
                                   public ui::ScrollViewDelegate,
                                   public MessageCellDelegate {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<MainScreenState> mainViewModel;
    std::shared_ptr<chat::ChatViewModel> chatViewModel;
    // The toolbar's reported sizes; none: no toolbar over the transcript.
    std::shared_ptr<ToolbarSizes> toolbar;
    // The keyboard's changes; none: the keyboard is not followed.
    std::shared_ptr<KeyboardChanges> keyboard;
    // Empty: the message cells (user, reply, call) of this screen.
    MessageCellFactory makeCell;
    // The app's attachment store, which the default user cells' pictures
    // are read from; none: their tiles stay empty.
    std::shared_ptr<chat::AssetsManager> attachments;
    // What this screen's reply cells use (gates, parameters, loaders); its
    // markdown services are required with everything a reply renders with
    // (they are also the sheets' markdown views and card views).
    ZorbMessageCell::Services replyCells;
    // Whether the chat's scroll model (the jump button's scroll to the end)
    // works on this transcript; false for a second transcript of the same
    // chat, such as the companions page's.
    bool lendsScrollView = true;
    // Whether this transcript presents its store's requests for a reply's
    // sources itself; false where the page around it presents them (the
    // main screen's chat page, for the main store).
    bool presentsSources = true;
    // Subscribes to every change of the user's settings (any key, from any
    // thread); the screen then checks again whether its transcript shows.
    // None: only the page, the companions switch and voice mode trigger it.
    std::function<runtime::Cancellable(std::function<void()> changed)> observeSettings;
  };

  // A missing view model or markdown service stops the program with a
  // clear message.
  static std::shared_ptr<ConversationViewController> create(Dependencies dependencies);
  ~ConversationViewController() override;
  std::string className() const override { return "ConversationViewController"; }

  // The cells this screen makes by default.
  std::shared_ptr<MessageCell> makeDefaultCell(const std::string& reuseIdentifier);

  // ---- View life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;
  // The margins and the rows for a new size (a rotation, a split).
  void viewWillTransitionToSize(ui::Size size);

  // ---- MessageCellDelegate ----
  std::shared_ptr<chat::ChatViewModel> getChatViewModel() override { return chatViewModel_; }
  std::shared_ptr<markdown::MainScreenReading> getMainViewModel() override { return mainViewModel_->replyViews; }
  void addChild(std::shared_ptr<ui::ViewController> child) override { ui::ViewController::addChild(std::move(child)); }
  void presentReasoningView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper) override;
  // Puts the keyboard away first: left up, it would take most of a sheet at
  // its medium height and push the sheet's title out of it.
  void presentSheet(std::shared_ptr<ui::ViewController> controller) override;
  ui::ViewController& asViewController() override { return *this; }

  // ---- Scroll view delegate ----
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // ---- Operations ----
  void updateScrollViewPresence();
  // The sources sheet for a request on the store's channel: pages and posts
  // without repeats, the request's segment, medium and large detents when
  // collapsible, else 0.99 of the available height.
  void presentSources(const chat::SourcesIDWrapper& request);
  // The "Referenced Conversations" sheet of a reply, as a page sheet with
  // medium and large detents and a grabber; nothing without a stored
  // conversation that exists on the server.
  void presentMemories(const models::Message& reply);
  // The report-issue sheet for a reply or a survey (categories only without
  // a survey) as a page sheet with medium and large detents and a grabber.
  void presentReportIssue(std::optional<models::Message> message, std::optional<models::Survey> survey);
  // What the declarative sheets of this screen read of the app.
  std::shared_ptr<reply::ReplyServices> declarativeSheetServices() const;
  void updateContentPadding(std::optional<double> width = std::nullopt);
  void dismissKeyboard();
  // The throttled conversation change. The shared form keeps the value
  // without copying it.
  void selectedConversationDidChange(const models::Conversation& conversation);
  void selectedConversationDidChange(std::shared_ptr<const models::Conversation> conversation);
  void resetTranscript();
  std::vector<std::size_t> displayedMessageIndexes(const models::Conversation& conversation) const;
  void relayoutMessage(const std::string& localID);
  // New follow-ups of the last reply: its row is measured again, and the
  // transcript follows them down while it sticks to the bottom.
  void relayoutLastReplyForFollowUps(const models::Message& message);
  void updateVoiceStateOfCells(bool isVoice);

  // Rows and cells.
  void layoutLoadedItems(const std::unordered_set<std::string>& changedIDs, std::optional<double> width,
                         bool reconfigure);
  void updateContentSize();
  void updateVisibleCells(const std::unordered_set<std::string>* changedIDs, bool reconfigure);
  std::shared_ptr<MessageCell> cellFor(const DisplayItem& row, bool configure);
  std::shared_ptr<MessageCell> dequeueCell(const std::string& reuseIdentifier);
  void recycle(const std::shared_ptr<MessageCell>& cell);

  // Rendering: renders the replies of `messages` not yet cached, then lays
  // out the rows of every message of `messages` and runs `then`. The
  // messages are read during the call only (they are not copied).
  void parseMarkdownAndLoadCells(const std::vector<const models::Message*>& messages,
                                 std::function<void()> then = {});
  void prefetchPageAbove(std::size_t loadedCount);

  // Scrolling and insets.
  void scrollTranscriptToBottom();
  void handleKeyboardInfo(const appui::KeyboardObserver::Info& info);
  void updateBottomInsets(const appui::KeyboardObserver::Info* info);
  void noteSentUserMessage(const std::string& localID);
  void updateIsAtBottom();
  void contentHeightDidChange(double previousHeight);
  void revealCellsAfterInitialLoad();
  void loadEarlierPage();

  // ---- State, read by the container and tests ----
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // The chat view model's scroll model, which this transcript feeds.
  const std::shared_ptr<appui::ZorbScrollViewModel>& scrollModel() const { return scroll_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<const models::Conversation>& conversation() const { return conversation_; }
  const std::vector<DisplayItem>& displayItems() const { return displayItems_; }
  std::size_t loadedItemsCount() const { return loadedItemsCount_; }
  long topLoadedIndex() const { return topLoadedIndex_; }
  long bottomLoadedIndex() const { return bottomLoadedIndex_; }
  const std::unordered_map<std::string, ui::Rect>& messageFrames() const { return messageLocalIDToFrame_; }
  const std::unordered_map<std::string, std::shared_ptr<MessageCell>>& attachedCells() const {
    return messageLocalIDToCell_;
  }
  std::size_t pooledCellCount() const;
  std::size_t cellsMade() const { return cellsMade_; }
  ui::EdgeInsets contentPadding() const { return contentPadding_; }
  double contentTotalHeight() const { return contentTotalHeight_; }
  double keyboardHeight() const { return keyboardHeight_; }
  double toolbarHeight() const { return toolbarHeight_; }
  bool isInitialLoad() const { return isInitialLoad_; }
  bool isLoadingPreviousPage() const { return isLoadingPreviousPage_; }
  const std::optional<std::string>& sentUserMessage() const { return sentUserMessage_; }
  // How many times the replies of a change were handed to the renderer, and
  // how many replies in all; for tests and benchmarks.
  std::size_t rendersRequested() const { return rendersRequested_; }
  // Called after every post-parse step (tests and benchmarks wait on it).
  std::function<void()> onLayoutFinished;

  static constexpr double kCellSpacing = 24;
  static constexpr ui::EdgeInsets kBaseContentPadding{24, 16, 32, 16};

  // Settable inputs (also fed by the subscriptions).
  void setToolbarHeight(double height);
  void setFollowUpsHeight(double height);
  void setTextToSpeechBarHeight(double height);
  // The top bar's height with the top safe area: the rows start below it.
  void setNavigationBarHeight(double height);

 private:
  explicit ConversationViewController(Dependencies dependencies);
  void setUpSubscriptions();
  bool companionSelected() const;
  const std::vector<models::Message>& messages() const;
  bool isReply(const models::Message& m) const { return m.sender == models::Sender::zorb; }
  std::size_t firstLoadedIndex() const;
  void postParse(const std::vector<std::string>& ids, const std::function<void()>& then);
  // The height of the screen the transcript is on.
  double screenHeight() const;
  // Scrolls to the bottom after a layout pass; with a sent message laid
  // out, no further than where that message reaches the top.
  void scrollToBottomAfterLayout();
  // Whether this pass is the one to scroll for a sent message: one is
  // pending and its row is laid out.
  bool scrollsForSentMessage() const;
  // The content height that lets the sent message reach the top of the
  // visible area above the toolbar (or the keyboard); none without a
  // laid-out sent message, or with a companion selected.
  std::optional<double> sentMessageContentHeight() const;
  std::pair<int, int> siblings(const models::Message& message) const;
  ui::ViewAnimator* animator();
  void animate(const ui::AnimationParameters& parameters, const std::function<void()>& changes);
  double bottomOffset() const;
  void setOffsetY(double y);

  runtime::MainLoop& loop_;
  std::shared_ptr<MainScreenState> mainViewModel_;
  std::shared_ptr<chat::ChatViewModel> chatViewModel_;
  std::shared_ptr<ToolbarSizes> toolbar_;
  std::shared_ptr<KeyboardChanges> keyboard_;
  MessageCellFactory makeCell_;
  std::shared_ptr<chat::AssetsManager> attachments_;
  ZorbMessageCell::Services replyCellServices_;
  // The clock of the reply cells' delayed steps.
  std::unique_ptr<ui::MainLoopTimeline> timeline_;
  std::shared_ptr<appui::ZorbScrollViewModel> scroll_;
  std::function<runtime::Cancellable(std::function<void()>)> observeSettings_;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  std::optional<std::string> conversationId_;
  std::shared_ptr<const models::Conversation> conversation_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<MessageCell>>> dequeueableMessageCells_;
  std::unordered_map<std::string, ui::Rect> messageLocalIDToFrame_;
  std::unordered_map<std::string, std::shared_ptr<MessageCell>> messageLocalIDToCell_;
  std::size_t loadedItemsCount_ = 0;
  ui::EdgeInsets contentPadding_ = kBaseContentPadding;
  double navigationBarHeight_ = 0;
  long topLoadedIndex_ = -1;
  // Whether this transcript lends its scroll view to the chat's scroll model
  // (and so tells it whether the chat is at its end).
  bool presentsSources_ = true;
  bool lendsScrollView_ = true;
  long bottomLoadedIndex_ = -1;
  double keyboardHeight_ = 0;
  double toolbarHeight_ = 0;
  double followUpsHeight_ = 0;
  double contentTotalHeight_ = 0;
  double textToSpeechBarHeight_ = 0;
  bool isLoadingPreviousPage_ = false;
  bool scrollForSentMessage_ = false;
  bool isInitialLoad_ = true;
  std::optional<std::string> sentUserMessage_;
  // The conversation selected when that message was sent. The transcript
  // hears of a selection late (throttled), so a message sent right after a
  // new conversation is selected arrives before that conversation's reset,
  // which must keep it.
  std::string sentInConversation_;
  std::optional<std::string> switchedMessage_;
  std::vector<DisplayItem> displayItems_;
  bool hasDisplayItems_ = false;
  // Bumped by every reset: a pending spinner delay of an older load ends quietly.
  std::uint64_t reloadGeneration_ = 0;
  // Replies in the window being rendered again (their render was evicted).
  std::unordered_set<std::string> rerendering_;
  std::size_t cellsMade_ = 0;
  std::size_t rendersRequested_ = 0;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::conversation
