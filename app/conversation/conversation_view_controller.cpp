#include "app/conversation/conversation_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/markdown/content/citation_manager.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/combine_latest.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::conversation {

using namespace std::chrono_literals;

namespace {

// A missing dependency is a programming error: stop with a clear message
// instead of failing on first use.
template <class T>
void require(const T& dependency, const char* name) {
  if (!dependency) {
    std::fprintf(stderr, "ConversationViewController: missing %s\n", name);
    std::abort();
  }
}

}  // namespace

std::shared_ptr<ConversationViewController> ConversationViewController::create(Dependencies dependencies) {
  require(dependencies.mainViewModel, "main view model");
  require(dependencies.chatViewModel, "chat view model");
  markdown::requireRenderServices(dependencies.replyCells.markdown.get(), "ConversationViewController");
  auto controller = std::shared_ptr<ConversationViewController>(new ConversationViewController(std::move(dependencies)));
  controller->scrollView_->delegate = std::static_pointer_cast<ui::ScrollViewDelegate>(controller);
  // The cells' delegate is the sheets part, held through the controller: a
  // cell that reaches its delegate keeps the whole screen alive meanwhile.
  controller->cells_.setDelegate(std::shared_ptr<MessageCellDelegate>(controller, &controller->sheets_));
  controller->setUpSubscriptions();
  return controller;
}

ConversationViewController::ConversationViewController(Dependencies d)
    : loop_(d.loop),
      mainViewModel_(std::move(d.mainViewModel)),
      chatViewModel_(std::move(d.chatViewModel)),
      toolbar_(std::move(d.toolbar)),
      keyboard_(std::move(d.keyboard)),
      markdown_(d.replyCells.markdown),
      observeSettings_(std::move(d.observeSettings)),
      sheets_({.screen = *this,
               .loop = d.loop,
               .chat = chatViewModel_,
               .main = mainViewModel_,
               .replyCells = d.replyCells,
               .dismissKeyboard = [this] { dismissKeyboard(); }}),
      scrollView_(std::make_shared<ui::ScrollView>()),
      activityIndicator_(std::make_shared<ui::ActivityIndicatorView>()),
      cells_({.loop = d.loop,
              .makeCell = std::move(d.makeCell),
              .attachments = std::move(d.attachments),
              .replyCells = std::move(d.replyCells)}) {
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->keyboardDismissMode = ui::KeyboardDismissMode::interactive;
  scrollView_->alwaysBounceVertical = true;
  scrollView_->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
  activityIndicator_->hidesWhenStopped = true;
  // The scroll model's commands (the jump button's scroll to the end) work
  // on this transcript's scroll view.
  scroll_ = chatViewModel_->zorbScrollViewModel();
  lendsScrollView_ = d.lendsScrollView;
  presentsSources_ = d.presentsSources;
  if (d.lendsScrollView) scroll_->lendScrollView(scrollView_);
}

ConversationViewController::~ConversationViewController() = default;

bool ConversationViewController::companionSelected() const {
  return chatViewModel_->conversationsManager()->list().selectedCompanionID().value().has_value();
}

const std::vector<models::Message>& ConversationViewController::messages() const {
  static const std::vector<models::Message> kNone;
  return conversation_ ? conversation_->messages : kNone;
}

// ---- View life cycle ----

void ConversationViewController::viewDidLoad() {
  view()->addSubview(scrollView_);
  std::weak_ptr<ConversationViewController> weak = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  auto presence = [weak](const auto&) {
    if (auto self = weak.lock()) self->updateScrollViewPresence();
  };
  cancellables_.push_back(chatViewModel_->showCharactersChanged().sink(presence));
  cancellables_.push_back(mainViewModel_->isVoicePresented.removeDuplicates().sink(presence));
  cancellables_.push_back(mainViewModel_->rightbarShownPercent.removeDuplicates().sink(presence));
  if (observeSettings_) {
    runtime::MainLoop* loop = &loop_;
    cancellables_.push_back(observeSettings_([weak, loop] {
      loop->post([weak] {
        if (auto self = weak.lock()) self->updateScrollViewPresence();
      });
    }));
  }
  updateScrollViewPresence();
  view()->addSubview(activityIndicator_);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->dismissKeyboard();
  });
  view()->addGestureRecognizer(tap);
}

void ConversationViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  updateContentPadding(view()->bounds().width());
}

void ConversationViewController::viewDidLayoutSubviews() {
  // The scroll view ends at the bottom safe area; the toolbar and the
  // keyboard are kept clear by insets.
  const ui::Rect bounds = view()->bounds();
  const double bottomSafe = view()->safeAreaInsets().bottom;
  const ui::Rect frame{0, 0, bounds.width(), std::max(0.0, bounds.height() - bottomSafe)};
  const bool widthChanged = scrollView_->frame().width() != frame.width();
  if (scrollView_->frame() != frame) scrollView_->setFrame(frame);
  activityIndicator_->setCenter({bounds.width() / 2, bounds.height() / 2});
  if (widthChanged && frame.width() > 0) {
    viewWillTransitionToSize(bounds.size);
  } else if (textSizeChanged_ && frame.width() > 0) {
    relayoutLoadedRows(bounds.width());
  }
  if (frame.width() > 0) textSizeChanged_ = false;
}

void ConversationViewController::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ui::ViewController::traitCollectionDidChange(previous);
  if (previous.preferredContentSizeCategory == traitCollection().preferredContentSizeCategory) return;
  // The change reaches the cells' text after this call, as it goes down
  // the views: measured now, the rows would take the text's previous size.
  // The layout pass the change asks for measures them.
  textSizeChanged_ = true;
  view()->setNeedsLayout();
}

void ConversationViewController::viewWillTransitionToSize(ui::Size size) {
  updateContentPadding(size.width);
  // The content keeps the view's width: wider, the transcript would scroll
  // sideways off its rows.
  scrollView_->setContentSize({size.width, scrollView_->contentSize().height});
  relayoutLoadedRows(size.width);
}

void ConversationViewController::relayoutLoadedRows(double width) {
  if (!conversation_) return;
  std::unordered_set<std::string> ids;
  const auto shown = displayedMessageIndexes(*conversation_);
  const std::size_t from = shown.size() > loadedItemsCount_ ? shown.size() - loadedItemsCount_ : 0;
  for (std::size_t i = from; i < shown.size(); ++i) ids.insert(messages()[shown[i]].localID);
  layoutLoadedItems(ids, width, true);
  // Measuring attaches a cell to every loaded row, where that cell last
  // stood (a pooled cell: another row's old place): the windowing pass
  // puts the cells near the visible area at their rows and takes the
  // others off.
  updateVisibleCells(&ids, true);
}

// ---- Presence, margins, keyboard ----

void ConversationViewController::updateScrollViewPresence() {
  if (!isViewLoaded()) return;
  bool hidden = false;
  if (companionSelected()) {
    hidden = !chatViewModel_->host().checkGate("ios_text_companions") || mainViewModel_->isVoicePresented.value();
  }
  const bool present = scrollView_->superview() == view();
  if (hidden && present) {
    scrollView_->removeFromSuperview();
  } else if (!hidden && !present) {
    view()->insertSubview(scrollView_, 0);
    view()->setNeedsLayout();
  }
}

void ConversationViewController::updateContentPadding(std::optional<double> width) {
  insets_.updateContentPadding(width ? *width : (isViewLoaded() ? view()->bounds().width() : 0));
  const double topSafe = isViewLoaded() ? view()->safeAreaInsets().top : 0;
  scrollView_->verticalScrollIndicatorInsets.top = insets_.navigationBarHeight - topSafe;
}

void ConversationViewController::dismissKeyboard() {
  // In voice mode whatever holds the keyboard gives it up; otherwise the
  // cells and the main composer's field do.
  if (mainViewModel_->isVoicePresented.value()) {
    if (auto* window = view()->window()) {
      if (auto* responder = window->firstResponder()) (void)responder->resignFirstResponder();
    }
    return;
  }
  for (auto& [id, cell] : cells_.attached()) (void)cell->view().resignFirstResponder();
  if (auto primary = mainViewModel_->primaryChat.lock()) primary->compositionManager()->becomeFirstResponder(false);
}

// ---- Subscriptions ----

void ConversationViewController::setUpSubscriptions() {
  std::weak_ptr<ConversationViewController> weak = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  auto& hub = chatViewModel_->chatConversationManager();
  auto& scroll = *chatViewModel_->zorbScrollViewModel();
  auto& list = chatViewModel_->conversationsManager()->list();

  cancellables_.push_back(mainViewModel_->isVoicePresented.sink([weak](bool voice) {
    auto self = weak.lock();
    if (!self) return;
    self->updateVoiceStateOfCells(voice);
    if (!voice && self->companionSelected()) self->scrollTranscriptToBottom();
  }));
  cancellables_.push_back(
      // The shared form: the throttle and the transcript keep the list's
      // own value, not copies of it.
      list.sharedSelectedConversationChanged()
          .throttle(100ms, loop_, true)
          .sink([weak](const std::shared_ptr<const models::Conversation>& c) {
            if (auto self = weak.lock()) self->selectedConversationDidChange(c);
          }));
  auto sent = [weak](const models::Message& m) {
    if (auto self = weak.lock()) self->noteSentUserMessage(m.localID);
  };
  cancellables_.push_back(hub.sentUserMessage.sink(sent));
  cancellables_.push_back(hub.startedRegeneratingForUserMessage.sink(sent));
  cancellables_.push_back(hub.switchedBranchToMessage.sink([weak](const std::string& id) {
    if (auto self = weak.lock()) self->switchedMessage_ = id;
  }));
  if (keyboard_) {
    auto onKeyboard = [weak](const appui::KeyboardObserver::Info& info) {
      if (auto self = weak.lock()) self->handleKeyboardInfo(info);
    };
    cancellables_.push_back(keyboard_->infoChangedByObservedKeyboard.sink(onKeyboard));
    cancellables_.push_back(keyboard_->infoChangedByOtherKeyboard.sink(onKeyboard));
  }
  cancellables_.push_back(scroll_->scrollToBottomSubject.sink([weak](const auto&) {
    if (auto self = weak.lock()) self->scrollTranscriptToBottom();
  }));
  if (toolbar_) {
    cancellables_.push_back(toolbar_->toolbarVoiceChatInputSize.sink([weak](const std::optional<ui::Size>& size) {
      auto self = weak.lock();
      if (self && size) self->setToolbarHeight(size->height);
    }));
  }
  cancellables_.push_back(scroll.messageCellResized.sink([weak](const std::string& id) {
    if (auto self = weak.lock()) self->relayoutMessage(id);
  }));
  cancellables_.push_back(hub.resetChat.sink([weak](const auto&) {
    if (auto self = weak.lock()) self->resetTranscript();
  }));
  cancellables_.push_back(hub.showMemories.sink([weak](const models::Message& reply) {
    if (auto self = weak.lock()) self->sheets_.presentMemories(self->conversation_.get(), reply);
  }));
  cancellables_.push_back(hub.showReportIssue.sink([weak](const auto& request) {
    if (auto self = weak.lock()) self->sheets_.presentReportIssue(request.first, request.second);
  }));
  cancellables_.push_back(chatViewModel_->navigationBarViewModel().navigationBarTotalContentWithSafeAreaSize.sink(
      [weak](const std::optional<ui::Size>& size) {
        if (auto self = weak.lock()) self->setNavigationBarHeight(size ? size->height : 0);
      }));
  // Follow-up suggestions: inline under the last reply (its row grows), or
  // in the toolbar's strip (the bottom inset grows).
  if (chatViewModel_->host().checkGate("ios_inline_follow_ups_enabled")) {
    auto sameFollowUps = [](const models::Message& a, const models::Message& b) {
      return a.localID == b.localID && a.followUpSuggestions == b.followUpSuggestions;
    };
    cancellables_.push_back(list.messageChanged()
                                .removeDuplicates(sameFollowUps)
                                .throttle(500ms, loop_, true)
                                .sink([weak](const models::Message& message) {
                                  if (auto self = weak.lock()) self->relayoutLastReplyForFollowUps(message);
                                }));
  } else {
    cancellables_.push_back(hub.followUpSuggestionsHeight.removeDuplicates().sink([weak](double height) {
      if (auto self = weak.lock()) self->setFollowUpsHeight(height);
    }));
  }
  if (toolbar_) {
    // The read-aloud bar counts only while its player's bar is open.
    cancellables_.push_back(runtime::combineLatest(toolbar_->isReadAloudBarOpen.removeDuplicates(),
                                                   toolbar_->textToSpeechBarHeight.removeDuplicates())
                                .sink([weak](const std::tuple<bool, double>& bar) {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  const double height = std::get<0>(bar) ? std::get<1>(bar) : 0;
                                  if (height != self->insets_.textToSpeechBarHeight) self->setTextToSpeechBarHeight(height);
                                }));
  }
  if (presentsSources_) {
    cancellables_.push_back(chatViewModel_->conversationsManager()->channels().openSources().sink(
        [weak](const chat::SourcesIDWrapper& request) {
          if (auto self = weak.lock()) self->sheets_.presentSources(request);
        }));
  }
  if (companionSelected()) scroll_->stickToBottom.send(true);
  // The bottom inset starts with no toolbar or follow-ups over it.
  updateBottomInsets(nullptr);
}

void ConversationViewController::setToolbarHeight(double height) {
  insets_.toolbarHeight = height;
  updateBottomInsets(nullptr);
}

void ConversationViewController::setFollowUpsHeight(double height) {
  insets_.followUpsHeight = height;
  updateBottomInsets(nullptr);
}

void ConversationViewController::setNavigationBarHeight(double height) {
  const bool changed = height != insets_.navigationBarHeight;
  insets_.navigationBarHeight = height;
  updateContentPadding();
  // Rows laid out below the old bar move to the new top margin at once
  // (their sizes stay): a bar that grows after a change of size must not
  // cover the first row.
  if (!changed || !isViewLoaded()) return;
  layoutLoadedItems({}, std::nullopt, false);
  updateVisibleCells(nullptr, false);
}

void ConversationViewController::setTextToSpeechBarHeight(double height) {
  insets_.textToSpeechBarHeight = height;
  updateBottomInsets(nullptr);
}

// ---- A changed conversation ----

std::vector<std::size_t> ConversationViewController::displayedMessageIndexes(
    const models::Conversation& conversation) const {
  std::vector<std::size_t> out;
  out.reserve(conversation.messages.size());
  const bool companion = companionSelected();
  for (std::size_t i = 0; i < conversation.messages.size(); ++i) {
    const auto& types = conversation.messages[i].mediaTypes;
    if (companion && std::find(types.begin(), types.end(), "audio") != types.end()) continue;
    out.push_back(i);
  }
  return out;
}

namespace {

// Whether `now` shows the same path through the message tree as `before`:
// ids are unique and a message's path from the root is unique, so the two
// agree on their common length when their messages at its end agree.
bool sameTrail(const models::Conversation& before, const models::Conversation& now) {
  const std::size_t common = std::min(before.messages.size(), now.messages.size());
  if (common == 0) return true;
  return before.messages[common - 1].localID == now.messages[common - 1].localID;
}

}  // namespace

void ConversationViewController::selectedConversationDidChange(const models::Conversation& conversation) {
  selectedConversationDidChange(std::make_shared<const models::Conversation>(conversation));
}

void ConversationViewController::selectedConversationDidChange(std::shared_ptr<const models::Conversation> shared) {
  const models::Conversation& conversation = *shared;
  const bool reset = !conversationId_ || *conversationId_ != conversation.localID || !conversation_ ||
                     !sameTrail(*conversation_, conversation);
  if (reset) {
    ++reloadGeneration_;
    // A message sent in this very conversation before its selection came
    // through stays the one to bring to the top.
    std::optional<std::string> sent;
    if (sentInConversation_ == conversation.localID) sent = sentUserMessage_;
    resetTranscript();
    sentUserMessage_ = std::move(sent);
    if (conversation.conversationID) {
      std::weak_ptr<ConversationViewController> weak =
          std::static_pointer_cast<ConversationViewController>(shared_from_this());
      loop_.postAfter(1s, [weak, generation = reloadGeneration_] {
        auto self = weak.lock();
        if (!self || self->reloadGeneration_ != generation) return;
        if (self->loadedItemsCount_ == 0 && !self->companionSelected()) self->activityIndicator_->startAnimating();
      });
    }
  }
  const bool companion = companionSelected();
  auto rows = makeDisplayItems(conversation.messages, companion);
  const std::size_t previous = conversation_ ? displayedMessageIndexes(*conversation_).size() : 0;
  if (loadedItemsCount_ == 0) {
    loadedItemsCount_ = pageExtent(rows, conversation.messages, 0, true);
  } else if (rows.size() > previous) {
    loadedItemsCount_ += rows.size() - previous;
  }
  displayItems_ = std::move(rows);
  hasDisplayItems_ = true;
  conversationId_ = conversation.localID;
  std::shared_ptr<const models::Conversation> old = std::move(conversation_);
  conversation_ = std::move(shared);
  if (displayItems_.empty()) return;

  // The replies to render: those of the loaded range whose value changed.
  // A reply is compared with the old message at the same place, which holds
  // the same id while the trail is unchanged; when a new reply arrived, the
  // previous last reply is rendered again too.
  std::vector<const models::Message*> toRender;
  const auto shown = displayedMessageIndexes(conversation);
  const auto oldShown = old ? displayedMessageIndexes(*old) : std::vector<std::size_t>{};
  std::size_t newReplies = 0, oldReplies = 0;
  long lastOldReply = -1;
  for (std::size_t i : shown) newReplies += isReply(conversation.messages[i]) ? 1 : 0;
  for (std::size_t k = 0; k < oldShown.size(); ++k) {
    if (isReply(old->messages[oldShown[k]])) ++oldReplies, lastOldReply = static_cast<long>(k);
  }
  const bool newReplyArrived = old && newReplies == oldReplies + 1;
  const std::size_t from = shown.size() > loadedItemsCount_ ? shown.size() - loadedItemsCount_ : 0;
  for (std::size_t k = from; k < shown.size(); ++k) {
    const models::Message& m = conversation.messages[shown[k]];
    if (!isReply(m)) continue;
    bool unchanged = false;
    if (old && k < oldShown.size() && !(newReplyArrived && static_cast<long>(k) == lastOldReply)) {
      const models::Message& before = old->messages[oldShown[k]];
      unchanged = isReply(before) && before == m;
    }
    if (!unchanged) toRender.push_back(&m);
  }
  if (toRender.empty() && !conversation.messages.empty()) {
    const models::Message& last = conversation.messages.back();
    const auto& types = last.mediaTypes;
    const bool audio = std::find(types.begin(), types.end(), "audio") != types.end();
    if (!(companion && audio)) {
      const models::Message* before = old && !old->messages.empty() ? &old->messages.back() : nullptr;
      if ((!before || !(*before == last)) && isReply(last)) toRender.push_back(&last);
    }
  }

  const long count = static_cast<long>(displayItems_.size());
  topLoadedIndex_ = topLoadedIndex_ == -1 ? std::max(0L, count - static_cast<long>(loadedItemsCount_))
                                          : std::min(count - 1, topLoadedIndex_);
  if (bottomLoadedIndex_ == -1 || bottomLoadedIndex_ > count - 1) bottomLoadedIndex_ = count - 1;
  parseMarkdownAndLoadCells(toRender);
  scrollView_->setClipsToBounds(!companion);
}

void ConversationViewController::resetTranscript() {
  isInitialLoad_ = true;
  loadedItemsCount_ = 0;
  scrollView_->setContentSize({scrollView_->bounds().width(), 0});
  scrollView_->setContentOffset({0, 0});
  contentTotalHeight_ = 0;
  insets_.toolbarHeight = 0;
  if (toolbar_) {
    if (auto size = toolbar_->toolbarVoiceChatInputSize.value()) insets_.toolbarHeight = size->height;
  }
  sentUserMessage_.reset();
  cells_.clear();
  messageLocalIDToFrame_.clear();
  rerendering_.clear();
  topLoadedIndex_ = bottomLoadedIndex_ = -1;
  isLoadingPreviousPage_ = false;
  // The citation pills' sizes and pictures belong to the rows just dropped.
  if (const auto& citations = markdown_->citations) citations->reset();
  displayItems_.clear();
}

void ConversationViewController::relayoutLastReplyForFollowUps(const models::Message& message) {
  if (!conversation_) return;
  const models::Message* last = nullptr;
  for (auto it = messages().rbegin(); it != messages().rend(); ++it) {
    if (isReply(*it)) {
      last = &*it;
      break;
    }
  }
  // Follow-ups of older replies are not shown inline.
  if (!last || last->localID != message.localID) return;
  const std::unordered_set<std::string> ids{message.localID};
  layoutLoadedItems(ids, std::nullopt, true);
  updateVisibleCells(&ids, true);
  if (!scroll_->stickToBottom.value() || message.followUpSuggestions.empty()) return;
  std::weak_ptr<ConversationViewController> weak = std::static_pointer_cast<ConversationViewController>(shared_from_this());
  loop_.post([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->scroll_->scrollToBottomSubject.send({});
    if (auto view = self->scroll_->scrollView()) self->scroll_->scrollToBottom(view->contentSize());
  });
}

void ConversationViewController::relayoutMessage(const std::string& localID) {
  const std::unordered_set<std::string> ids{localID};
  layoutLoadedItems(ids, std::nullopt, true);
  updateVisibleCells(&ids, false);
  scrollView_->layoutIfNeeded();
}

void ConversationViewController::updateVoiceStateOfCells(bool isVoice) {
  std::optional<std::string> lastReply;
  for (auto it = messages().rbegin(); it != messages().rend(); ++it) {
    if (isReply(*it)) {
      lastReply = it->localID;
      break;
    }
  }
  for (auto& [id, cell] : cells_.attached()) {
    if (auto* reply = dynamic_cast<ZorbMessageCell*>(&cell->view())) {
      const auto& message = reply->message();
      reply->updateVoiceState(isVoice, message && lastReply && message->localID == *lastReply);
    }
  }
}

}  // namespace zorb::conversation
