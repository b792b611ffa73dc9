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
// Its parts: the cells of the rows and their pools (TranscriptCellPool),
// the sheets it presents and the cells' side of the screen
// (TranscriptSheets), and what it keeps clear (TranscriptInsets): the
// toolbar, the follow-up strip, the read-aloud bar and the keyboard, through
// the scroll view's bottom inset; the scroll view itself ends at the bottom
// safe area.
//
// Main loop only. Made with `create` (subscriptions and cells hold it
// weakly); subscriptions live from creation and end with the controller.
//
//   auto transcript = ConversationViewController::create({.loop = loop, .mainViewModel = main,
//                                                         .chatViewModel = chat, .toolbar = sizes});
//   window->setRootViewController(transcript);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/conversation/keyboard_changes.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/conversation/transcript/display_item.h"
#include "app/conversation/transcript_cell_pool.h"
#include "app/conversation/transcript_insets.h"
#include "app/conversation/transcript_sheets.h"
#include "app/models/conversation.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class AssetsManager;
class ChatViewModel;
}
namespace zorb::appui {
class ZorbScrollViewModel;
}

namespace zorb::conversation {

class ConversationViewController : public ui::ViewController, public ui::ScrollViewDelegate {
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

  // ---- View life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  // A new text size: the rows are measured again in the next layout pass,
  // once every view below has taken it.
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;
  // The margins and the rows for a new size (a rotation, a split).
  void viewWillTransitionToSize(ui::Size size);

  // ---- Scroll view delegate ----
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // ---- Operations ----
  // The rows' margins for `width` (none: the view's), below the top bar.
  void updateContentPadding(std::optional<double> width = std::nullopt);
  void dismissKeyboard();
  // The throttled conversation change. The shared form keeps the value
  // without copying it.
  void selectedConversationDidChange(const models::Conversation& conversation);
  void selectedConversationDidChange(std::shared_ptr<const models::Conversation> conversation);
  // Tells the chat's scroll model whether the transcript is at its end.
  void updateIsAtBottom();

  // ---- Parts ----
  TranscriptCellPool& cells() { return cells_; }
  const TranscriptCellPool& cells() const { return cells_; }
  TranscriptSheets& sheets() { return sheets_; }
  const TranscriptInsets& insets() const { return insets_; }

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
  double contentTotalHeight() const { return contentTotalHeight_; }
  bool isInitialLoad() const { return isInitialLoad_; }
  bool isLoadingPreviousPage() const { return isLoadingPreviousPage_; }
  const std::optional<std::string>& sentUserMessage() const { return sentUserMessage_; }
  // How many times the replies of a change were handed to the renderer;
  // for tests and benchmarks.
  std::size_t rendersRequested() const { return rendersRequested_; }
  // Called after every post-parse step (tests and benchmarks wait on it).
  std::function<void()> onLayoutFinished;

  // Settable inputs (also fed by the subscriptions).
  void setFollowUpsHeight(double height);
  void setTextToSpeechBarHeight(double height);
  // The top bar's height with the top safe area: the rows start below it.
  void setNavigationBarHeight(double height);

 private:
  static constexpr double kCellSpacing = 24;

  explicit ConversationViewController(Dependencies dependencies);
  void setUpSubscriptions();
  bool companionSelected() const;
  const std::vector<models::Message>& messages() const;
  bool isReply(const models::Message& m) const { return m.sender == models::Sender::zorb; }
  void setToolbarHeight(double height);
  void updateScrollViewPresence();

  // A changed conversation.
  std::vector<std::size_t> displayedMessageIndexes(const models::Conversation& conversation) const;
  void resetTranscript();
  void relayoutMessage(const std::string& localID);
  // New follow-ups of the last reply: its row is measured again, and the
  // transcript follows them down while it sticks to the bottom.
  void relayoutLastReplyForFollowUps(const models::Message& message);
  void updateVoiceStateOfCells(bool isVoice);

  // Rows and cells.
  void layoutLoadedItems(const std::unordered_set<std::string>& changedIDs, std::optional<double> width,
                         bool reconfigure);
  // Every loaded row measured again at `width` and the cells placed.
  void relayoutLoadedRows(double width);
  void updateContentSize();
  void updateVisibleCells(const std::unordered_set<std::string>* changedIDs, bool reconfigure);
  std::shared_ptr<MessageCell> cellFor(const DisplayItem& row, bool configure);
  std::size_t firstLoadedIndex() const;
  std::pair<int, int> siblings(const models::Message& message) const;

  // Rendering: renders the replies of `messages` not yet cached, then lays
  // out the rows of every message of `messages` and runs `then`. The
  // messages are read during the call only (they are not copied).
  void parseMarkdownAndLoadCells(const std::vector<const models::Message*>& messages,
                                 std::function<void()> then = {});
  void postParse(const std::vector<std::string>& ids, const std::function<void()>& then);
  void prefetchPageAbove(std::size_t loadedCount);

  // Scrolling, keyboard and insets.
  void scrollTranscriptToBottom();
  void handleKeyboardInfo(const appui::KeyboardObserver::Info& info);
  void updateBottomInsets(const appui::KeyboardObserver::Info* info);
  void noteSentUserMessage(const std::string& localID);
  void contentHeightDidChange(double previousHeight);
  void revealCellsAfterInitialLoad();
  void loadEarlierPage();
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
  ui::ViewAnimator* animator();
  void animate(const ui::AnimationParameters& parameters, const std::function<void()>& changes);
  double bottomOffset() const;
  void setOffsetY(double y);

  runtime::MainLoop& loop_;
  std::shared_ptr<MainScreenState> mainViewModel_;
  std::shared_ptr<chat::ChatViewModel> chatViewModel_;
  std::shared_ptr<ToolbarSizes> toolbar_;
  std::shared_ptr<KeyboardChanges> keyboard_;
  // The reply cells' markdown services (their citation pills are reset
  // with the rows).
  std::shared_ptr<const markdown::MarkdownContentServices> markdown_;
  std::shared_ptr<appui::ZorbScrollViewModel> scroll_;
  std::function<runtime::Cancellable(std::function<void()>)> observeSettings_;
  TranscriptSheets sheets_;
  TranscriptInsets insets_;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  std::optional<std::string> conversationId_;
  std::shared_ptr<const models::Conversation> conversation_;
  std::unordered_map<std::string, ui::Rect> messageLocalIDToFrame_;
  std::size_t loadedItemsCount_ = 0;
  long topLoadedIndex_ = -1;
  // Whether this transcript lends its scroll view to the chat's scroll model
  // (and so tells it whether the chat is at its end).
  bool presentsSources_ = true;
  bool lendsScrollView_ = true;
  long bottomLoadedIndex_ = -1;
  double contentTotalHeight_ = 0;
  bool isLoadingPreviousPage_ = false;
  bool scrollForSentMessage_ = false;
  bool isInitialLoad_ = true;
  // The text size changed since the last layout pass.
  bool textSizeChanged_ = false;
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
  std::size_t rendersRequested_ = 0;
  runtime::CancellableSet cancellables_;
  // Last: the cells go before anything they show.
  TranscriptCellPool cells_;
};

}  // namespace zorb::conversation
