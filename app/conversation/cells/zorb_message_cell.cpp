/*
 * Shows one reply and brings its parts up to date whenever configure hands over a new state.
 * configure copies the view model into members, clears the per-message views if the local ID
 * changed, and then runs a chain of steps, each looking after one part. The predicates that choose
 * between failure, loading, images and text read those members, so the copy has to come first.
 * sizeThatFits and layoutSubviews later work from whichever views exist. Height changes reach the
 * transcript through the scroll view model's messageCellResized signal.
 */
#include "app/conversation/cells/zorb_message_cell.h"

#include <algorithm>
#include <iostream>

#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/remove_cell_view.h"
#include "app/conversation/cells/reply/card_attachment_view.h"
#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/message_error_texts.h"
#include "app/conversation/cells/reply/zorb_message_error_view.h"
#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "app/conversation/artifacts/artifact_sheet_model.h"
#include "app/models/message_changes.h"
#include "app/session/zorb_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

using State = models::Message::State::Case;

// A full storage quota carries the same resourceExhausted code as a rate limit. This longer text
// tells them apart: isRateLimited excludes it and isUploadFailure accepts it.
constexpr std::string_view kStorageQuota = "resourceExhausted: User exceeds their storage";

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Detaches a hosted controller in the order containment asks for: the controller is told first,
// then its view goes, then the parent link. Null is accepted, so callers need not check.
void leaveParent(const std::shared_ptr<ui::HostingController>& controller) {
  if (!controller) return;
  controller->willMoveToParent(nullptr);
  controller->view()->removeFromSuperview();
  controller->removeFromParent();
}

// The survey's fitted height for a width.
double surveyHeight(ui::HostingController& controller, double width) {
  return controller.sizeThatFits({width, 100000}).height;
}

}  // namespace

std::shared_ptr<ZorbMessageCell> ZorbMessageCell::make(ui::Timeline& timeline, Services services) {
  return std::make_shared<ZorbMessageCell>(timeline, std::move(services));
}

ZorbMessageCell::ZorbMessageCell(ui::Timeline& timeline, Services services, bool companion)
    : timeline_(timeline), services_(std::move(services)), companion_(companion) {
  markdown::requireViewServices(services_.markdown.get(), companion_ ? "CompanionMessageCell" : "ZorbMessageCell");
  setClipsToBounds(!companion_);
}

std::shared_ptr<CompanionMessageCell> CompanionMessageCell::make(ui::Timeline& timeline, Services services) {
  return std::make_shared<CompanionMessageCell>(timeline, std::move(services));
}

ZorbMessageCell::~ZorbMessageCell() {
  // A controller added to the screen as a child would stay there after the cell is gone, so
  // releasing the cell's own pointer is not enough.
  leaveParent(thinkingHostingController_);
  leaveParent(surveyHostingController_);
}

std::weak_ptr<ZorbMessageCell> ZorbMessageCell::weakSelf() {
  return std::static_pointer_cast<ZorbMessageCell>(sharedSelf());
}

// Without a checkGate service every gate reads as closed. configure then skips surveys and new
// follow-ups but does run cardsStep, which is tested in the opposite sense.
bool ZorbMessageCell::gate(const std::string& name) const { return services_.checkGate && services_.checkGate(name); }

featureflags::ParameterStore ZorbMessageCell::store(const std::string& name) const {
  return services_.parameterStore ? services_.parameterStore(name) : featureflags::ParameterStore();
}

void ZorbMessageCell::print(const std::string& line) const {
  if (services_.print) {
    services_.print(line);
  } else {
    std::cerr << line << std::endl;
  }
}

std::shared_ptr<chat::ChatViewModel> ZorbMessageCell::chatViewModel() {
  auto screen = delegate_.lock();
  return screen ? screen->getChatViewModel() : nullptr;
}

void ZorbMessageCell::markdownContentViewDidResize(const std::string& messageId) {
  if (auto chat = chatViewModel()) chat->zorbScrollViewModel()->messageCellResized.send(messageId);
}

void ZorbMessageCell::announceResize() {
  if (!message_) return;
  if (auto chat = chatViewModel()) chat->zorbScrollViewModel()->messageCellResized.send(message_->localID);
}

// ---- Predicates ----

bool ZorbMessageCell::usesEnhancedThinkingView() const {
  // message_ is dereferenced unchecked here and in the predicates below, so they may be called
  // only once configure has stored a message.
  if (message_->isBrontal) return true;
  if (message_->isReasoningUnified || (!companion_ && message_->isFunctionCallModel)) {
    return gate("ios_use_enhanced_thinking_view");
  }
  return false;
}

namespace {

// Empty when the state holds no error, which makes the text-based predicates below false. They
// match on the display text, so a new wording in errorDisplayMessage can change what they
// recognise.
std::optional<std::string> failureText(const models::Message& m) {
  const Error* e = m.state.error();
  if (!e) return std::nullopt;
  return errorDisplayMessage(*e);
}

}  // namespace

bool ZorbMessageCell::isRateLimited() const {
  auto text = failureText(*message_);
  return text && contains(*text, "resourceExhausted") && !contains(*text, kStorageQuota);
}

bool ZorbMessageCell::isFileTooLarge() const {
  const Error* e = message_->state.error();
  return e && chat::AssetsManagerError::caseOf(*e) == chat::AssetsManagerError::Case::fileSizeTooLarge;
}

bool ZorbMessageCell::isContentModerated() const {
  auto text = failureText(*message_);
  return text && contains(*text, "Content Moderated");
}

bool ZorbMessageCell::isTimedOut() const {
  auto text = failureText(*message_);
  return text && (contains(*text, "deadlineExceeded") || contains(*text, "StreamClosed"));
}

bool ZorbMessageCell::isUploadFailure() const {
  auto text = failureText(*message_);
  return text && (contains(*text, "invalidArgument: Cannot be uploaded") || contains(*text, kStorageQuota));
}

bool ZorbMessageCell::showsFailureState() const {
  // Rate limits and oversized files count even when other versions exist. Another failure without
  // content counts only when there is no other version: with siblingsAndSelf_ at 2 the normal
  // steps run, and the actions bar, which is given the version count, can still appear.
  return isRateLimited() || isFileTooLarge() ||
         (message_->isFailedWithoutContent() && siblingsAndSelf_ < 2 && !isContentModerated());
}

bool ZorbMessageCell::showsActions() const {
  // The order decides. Moderation comes first, so a moderated reply has its bar even in a
  // companion conversation, where the last line would refuse it.
  if (isContentModerated()) return true;
  if (message_->isFailedWithoutContent() && siblingsAndSelf_ <= 1) return false;
  if (isStreaming()) return false;
  if (isRateLimited()) return false;
  return !isCompanionConversation_;
}

bool ZorbMessageCell::showsLoading() const {
  // True while nothing has arrived that could be drawn. The state is not consulted, so a finished
  // reply without content passes too; loadingStep tells the two apart.
  return message_->message.empty() && !message_->thinkingMessage && message_->plumbexItems.empty() &&
         message_->generatedImages.empty() && !message_->isBrontal;
}

bool ZorbMessageCell::isStreaming() const {
  return message_->state.is(State::loading) || message_->state.is(State::inProgress);
}

bool ZorbMessageCell::isDone() const { return !isStreaming(); }

bool ZorbMessageCell::isFinished() const { return isDone() || !message_->message.empty(); }

// ---- Configuration ----

void ZorbMessageCell::configure(const MessageViewModel& viewModel) {
  const auto* vm = dynamic_cast<const ZorbMessageCellViewModel*>(&viewModel);
  if (!vm) return;
  messageViewModel_ = *vm;
  const bool streaming = vm->message.state.is(State::loading) || vm->message.state.is(State::inProgress);
  if (artifactModel_) artifactModel_->setFinished(!streaming);
  // Compared before message_ is overwritten. Updates of the same reply keep their views; another
  // local ID, or the first configuration, leads to reset().
  const bool sameMessage = message_ && message_->localID == vm->message.localID;
  message_ = vm->message;
  siblingsAndSelf_ = vm->siblingsAndSelf;
  isLastMessage_ = vm->isLastMessage;
  isVoice_ = vm->isVoice;
  isCompanionConversation_ = vm->companionName.has_value();
  if (!sameMessage) reset();

  if (showsFailureState()) {
    failureState();
  } else {
    removeCellView(failureView_);
    if (!gate("ios_show_inline_cards")) cardsStep();
    if (showsLoading()) {
      loadingStep();
    } else if (isCompanionConversation_ && isStreaming()) {
      // Once the reply is in progress, showsActions is false and loadingStep returns without
      // touching the content, so the loading view put up earlier stays and partial text is not
      // drawn.
      loadingStep();
      if (companion_) {
        sourcesStep();
        errorStep();
        actionsStep();
        setNeedsLayout();
        return;
      }
    } else if (!message_->generatedImages.empty()) {
      imagesStep();
    } else {
      thinkingStep(sameMessage);
      contentStep(sameMessage);
    }
    sourcesStep();
  }
  if (!companion_ && gate("ios_chat_surveys_enabled")) surveyStep();
  errorStep();
  actionsStep();
  if (companion_) {
    setNeedsLayout();
    return;
  }
  // While the chips are being animated out they are neither rebuilt nor removed, so a further
  // update of the same reply does not cut the animation short.
  if (gate("ios_inline_follow_ups_enabled") && isLastMessage_ && message_->sender == models::Sender::zorb &&
      !isAnimatingFollowUpsOut_) {
    buildFollowUps();
  } else if (!isAnimatingFollowUpsOut_) {
    removeFollowUps();
  }
  setNeedsLayout();
}

// Clears what belongs to the previous message. The actions bar is left alone because actionsStep
// replaces it on every configuration. With the wrapper gone, a failureState that follows skips its
// thinking updates.
void ZorbMessageCell::reset() {
  wrapper_.reset();
  removeCellView(thinkingViewContainer_);
  leaveParent(thinkingHostingController_);
  thinkingHostingController_.reset();
  removeCellView(cardsView_);
  if (sourcesView_) sourcesView_->removeFromSuperview();
  sourcesView_.reset();
  removeCellView(errorView_);
  removeCellView(failureView_);
  removeCellView(contentView_);
  removeSurvey();
  removeFollowUps();
}

void ZorbMessageCell::replaceContent(std::shared_ptr<ui::View> view) {
  removeCellView(contentView_);
  contentView_ = std::move(view);
  addSubview(contentView_);
}

void ZorbMessageCell::failureState() {
  if (wrapper_) {
    // Subscribers receive two values: first finished with the earlier message state, then finished
    // with the current one.
    ZorbThinkingViewModel vm = wrapper_->thinkingViewModel.value();
    vm.isFinished = true;
    wrapper_->thinkingViewModel.send(vm);
    vm.messageState = message_->state;
    wrapper_->thinkingViewModel.send(vm);
  }
  removeCellView(contentView_);
  failureView_ = ui::View::make();
}

void ZorbMessageCell::cardsStep() {
  if (message_->zorbCards.empty()) return;
  auto screen = delegate_.lock();
  if (!screen) return;
  if (auto* cards = dynamic_cast<CardAttachmentView*>(cardsView_.get())) {
    // The same cards are left as drawn: rebuilt, they would report their
    // height afresh and have the transcript measure the cell again.
    const auto& shown = cards->zorbCardsViewModel().cards;
    // Compares IDs in order, and the lengths as well: shown cards a, b against a, b are left
    // alone, while a, b, c or b, a sets them again.
    const bool same = std::equal(shown.begin(), shown.end(), message_->zorbCards.begin(), message_->zorbCards.end(),
                                 [](const ZorbCardWrapper& w, const models::ZorbCard& c) { return w.card.id == c.id; });
    if (!same) cards->setCards(message_->zorbCards);
    return;
  }
  removeCellView(cardsView_);
  auto cards = CardAttachmentView::make(screen->asViewController(), services_.markdown->cardView);
  // The column's height is known once its cards are laid out: the cell
  // places what follows below it and the transcript measures it again.
  std::weak_ptr<ZorbMessageCell> weak = weakSelf();
  // Set before setCards, so a height reported during that call is heard. The capture is weak
  // because the cell owns the column and the column owns this closure.
  cards->heightChanged = [weak] {
    if (auto cell = weak.lock()) {
      cell->setNeedsLayout();
      cell->announceResize();
    }
  };
  cards->setCards(message_->zorbCards);
  cardsView_ = cards;
  addSubview(cardsView_);
}

void ZorbMessageCell::loadingStep() {
  // Past the loading state, the no-response text appears only where the actions bar is allowed: a
  // finished empty reply in a normal conversation shows it, a reply still in progress does not.
  if (!message_->state.is(State::loading)) {
    if (!message_->generatedImages.empty() || !showsActions()) return;
    auto label = std::make_shared<ui::Label>();
    label->setText(kNoResponse);
    label->setFont(ui::Font::preferred(ui::TextStyle::body).italic());
    label->textColor = ui::Color::dynamic(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5),
                                          ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.6));
    label->setNumberOfLines(0);
    replaceContent(label);
    return;
  }
  // A loading view already on show is kept, so repeated updates do not replace it with a new one.
  if (auto* loading = dynamic_cast<ZorbMessageLoadingView*>(contentView_.get())) {
    loading->scheduleProcessingLabel();
    return;
  }
  replaceContent(std::make_shared<ZorbMessageLoadingView>(!isCompanionConversation_, store("conversation"), timeline_));
}

void ZorbMessageCell::removeThinkingHost() {
  leaveParent(thinkingHostingController_);
  thinkingHostingController_.reset();
}

void ZorbMessageCell::surveyStep() {
  // Tied to the last reply once it is done: a newer message or a return to streaming takes the
  // survey down.
  const bool shown = message_->survey.has_value() && isLastMessage_ && isDone();
  if (!shown) {
    removeSurvey();
    return;
  }
  std::weak_ptr<ZorbMessageCell> weak = weakSelf();
  // The survey reports its answers and hears of completed surveys through
  // the chat screen's view model.
  SurveyServices surveyServices;
  if (auto chat = chatViewModel()) {
    surveyServices.hub = {&chat->chatConversationManager().showReportIssue,
                          &chat->chatConversationManager().didSendSurveyResults};
    surveyServices.loop = &chat->loop();
    std::weak_ptr<chat::ChatViewModel> weakChat = chat;
    surveyServices.logEvent = [weakChat](const std::string& name, const foundation::Json& properties,
                                         const telemetry::Trackers& trackers) {
      if (auto c = weakChat.lock()) c->host().logEvent(name, properties, trackers);
    };
  }
  ui::Node root = SurveyInlineView(*message_, [weak] {
    auto cell = weak.lock();
    if (!cell || !cell->message_) return;
    std::weak_ptr<chat::ChatViewModel> weakChat = cell->chatViewModel();
    // Copied now because the cell may show another message by the time the posted closure runs.
    // That closure changes the message in the conversation list, not the view; surveyStep removes
    // the view when a configuration arrives without a survey.
    const std::string id = cell->message_->localID;
    cell->timeline_.post(2, [weakChat, id] {
      auto chat = weakChat.lock();
      if (!chat) return;
      auto& list = chat->conversationsManager()->list();
      list.applyMessageChange(list.selectedConversationLocalID().value(), id, models::MessageChanges::clearSurvey());
    });
  }, std::move(surveyServices));
  // An existing controller only gets new content, so its place among the screen's children and the
  // cell's subviews is untouched.
  if (surveyHostingController_) {
    surveyHostingController_->setRoot(std::move(root));
    return;
  }
  auto controller = std::make_shared<ui::HostingController>(std::move(root));
  controller->view()->setBackgroundColor(ui::Color::clear());
  surveyHostingController_ = controller;
  if (auto screen = delegate_.lock()) {
    // Parent first, then the view, then didMoveToParent, mirroring leaveParent. The frame set here
    // is provisional; layoutSubviews gives the view its fitted height.
    screen->addChild(controller);
    ui::View& hosted = *controller->view();
    addSubview(hosted.sharedSelf());
    hosted.setFrame(bounds());
    hosted.setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    controller->didMoveToParent(&screen->asViewController());
  }
}

void ZorbMessageCell::removeSurvey() {
  if (!surveyHostingController_) return;
  leaveParent(surveyHostingController_);
  surveyHostingController_.reset();
}

void ZorbMessageCell::errorStep() {
  if (!messageViewModel_) return;
  removeCellView(errorView_);
  // An injected credentials service takes precedence over the chat's API; with neither, the error
  // view is made without credentials.
  std::optional<session::Credentials> credentials;
  if (services_.credentials) {
    credentials = services_.credentials();
  } else if (auto chat = chatViewModel(); chat && chat->zorbAPI()) {
    credentials = chat->zorbAPI()->credentials.value();
  }
  errorView_ = ZorbMessageErrorView::make(*message_, siblingsAndSelf_, credentials, delegate_);
  if (errorView_) addSubview(errorView_);
}

void ZorbMessageCell::actionsStep() {
  if (!messageViewModel_) return;
  // Taken down before the check, so a bar from an earlier state does not linger when the reply
  // streams again.
  removeCellView(actionsView_);
  if (!showsActions()) return;
  auto bar = ZorbMessageActionsView::make({.message = messageViewModel_->message,
                                           .siblings = messageViewModel_->siblingsAndSelf,
                                           .currentIndex = messageViewModel_->currentIndex,
                                           .isShare = messageViewModel_->isSharedConversation,
                                           .isLastMessage = isLastMessage_,
                                           .isModerated = isContentModerated(),
                                           .isVoice = isVoice_},
                                          weakSelf(), services_.actions);
  actionsView_ = bar;
  addSubview(actionsView_);
}

void ZorbMessageCell::updateVoiceState(bool isVoice, bool isLastMessage) {
  isVoice_ = isVoice;
  isLastMessage_ = isLastMessage;
  if (auto* bar = dynamic_cast<ZorbMessageActionsView*>(actionsView_.get())) {
    bar->isVoice = isVoice;
    bar->isLastMessage = isLastMessage;
    // Held as a copy, so removing the views does not disturb the list being walked.
    const auto subviews = bar->subviews();
    for (const auto& sub : subviews) sub->removeFromSuperview();
    bar->updateSubviews();
  }
  if (!message_) return;
  if (gate("ios_inline_follow_ups_enabled") && isLastMessage_ && message_->sender == models::Sender::zorb &&
      !isAnimatingFollowUpsOut_) {
    // Visibility is compared before and after, so chips that are merely rebuilt cause no signal
    // from here.
    const bool visibleBefore = followUpsView_ && !followUpViews_.empty();
    if (isVoice_) {
      removeFollowUps();
    } else {
      buildFollowUps();
    }
    const bool visibleAfter = followUpsView_ && !followUpViews_.empty();
    if (visibleBefore != visibleAfter) announceResize();
  }
}

void ZorbMessageCell::presentReasoningView() {
  if (!wrapper_) return;
  if (auto screen = delegate_.lock()) screen->presentReasoningView(wrapper_);
}

// ---- Follow-up chips ----

void ZorbMessageCell::removeFollowUps() {
  // Read first, because the quiet removal empties the list. The resize is posted instead of sent
  // directly, which keeps it out of the configuration pass this call may be part of.
  const bool visibleBefore = followUpsView_ && !followUpViews_.empty();
  removeFollowUpsQuietly();
  if (!visibleBefore) return;
  std::weak_ptr<ZorbMessageCell> weak = weakSelf();
  timeline_.post(0, [weak] {
    if (auto cell = weak.lock()) cell->announceResize();
  });
}

// Sends no resize signal and leaves that to the caller. With hasLayoutFollowUps_ cleared, later
// chips take no part in measuring or layout until it is set again.
void ZorbMessageCell::removeFollowUpsQuietly() {
  for (auto& chip : followUpViews_) chip->removeFromSuperview();
  followUpViews_.clear();
  removeCellView(followUpsView_);
  isAnimatingFollowUpsOut_ = false;
  currentFollowUpLabels_.clear();
  shouldIncludeFollowUpsInHeight_ = true;
  hasLayoutFollowUps_ = false;
  setClipsToBounds(true);
}

// ---- Measuring and layout ----

ui::Size ZorbMessageCell::sizeThatFits(ui::Size size) const {
  // Adds up the parts and gaps that layoutSubviews places, so a change to one has to be made in
  // the other, or the lower parts are cut off or leave a hole. The order of the sums does not
  // matter, which is why sources may precede content here.
  double h = 0;
  if (auto t = thinkingSize()) h += t->height + kVerticalSpacing;
  if (cardsView_) h += cardsView_->sizeThatFits(size).height + kVerticalSpacing;
  if (sourcesView_) h += sourcesView_->sizeThatFits(size).height + kVerticalSpacing;
  if (contentView_) h += contentView_->sizeThatFits(size).height;
  if (errorView_) h += errorView_->sizeThatFits(size).height + kErrorSpacing;
  if (actionsView_) h += actionsView_->sizeThatFits(size).height + kActionsSpacing;
  if (surveyHostingController_) {
    const double s = surveyHeight(*surveyHostingController_, size.width);
    // A survey that measures zero adds no gap either; layoutSubviews makes the same test.
    if (s > 0) h += s + kVerticalSpacing;
  }
  // Chips count only when laid out and still meant to take up room, so the cell can give up their
  // height while they are on screen.
  if (hasLayoutFollowUps_ && shouldIncludeFollowUpsInHeight_ && !followUpViews_.empty()) {
    double chips = 0;
    for (const auto& chip : followUpViews_) chips += chip->sizeThatFits(size).height;
    if (chips > 0) h += chips + kVerticalSpacing;
  }
  h += kBottomPadding;
  return {size.width, h};
}

void ZorbMessageCell::layoutSubviews() {
  View::layoutSubviews();
  const ui::Size size = bounds().size;
  const double w = size.width;
  // y is the running position down the cell. Blocks above the content leave their gap behind them
  // and blocks below put it in front, so content on its own starts at 0, and under cards 100 high
  // it starts at 100 plus kVerticalSpacing.
  double y = 0;
  if (thinkingViewContainer_) {
    if (auto t = thinkingSize()) {
      thinkingViewContainer_->setFrame({0, 0, t->width, t->height});
      thinkingViewContainer_->layoutIfNeeded();
      y = t->height + kVerticalSpacing;
    }
  }
  if (cardsView_) {
    const double h = cardsView_->sizeThatFits(size).height;
    cardsView_->setFrame({0, y, w, h});
    cardsView_->layoutIfNeeded();
    y += h + kVerticalSpacing;
  }
  if (contentView_) {
    const double h = contentView_->sizeThatFits(size).height;
    contentView_->setFrame({0, y, w, h});
    contentView_->layoutIfNeeded();
    y += h;
  }
  if (sourcesView_) {
    const double h = sourcesView_->sizeThatFits(size).height;
    sourcesView_->setFrame({0, y + kVerticalSpacing, w, h});
    y += h + kVerticalSpacing;
  }
  if (errorView_) {
    const double h = errorView_->sizeThatFits(size).height;
    errorView_->setFrame({0, y + kErrorSpacing, w, h});
    y += h + kErrorSpacing;
  }
  if (actionsView_) {
    const double h = actionsView_->sizeThatFits(size).height;
    // Shifted left by 6 and widened by 6, so the right edge stays put: at a width of 320 the bar
    // runs from -6 to 320.
    actionsView_->setFrame({-6, y + kActionsSpacing, w + 6, h});
    y += h + kActionsSpacing;
  }
  if (surveyHostingController_) {
    const double h = surveyHeight(*surveyHostingController_, w);
    if (h > 0) {
      surveyHostingController_->view()->setFrame({0, y + kVerticalSpacing, w, h});
      y += h + kVerticalSpacing;
    }
  }
  if (followUpsView_ && hasLayoutFollowUps_) {
    double top = 0;
    for (auto& chip : followUpViews_) {
      const ui::Size s = chip->sizeThatFits(size);
      // Bounds and centre are set because a frame is not dependable on a view under a transform.
      // At a width of 320, chips 40 and 50 high are centred at (160, 20) and (160, 65), and the
      // container becomes 90 high.
      chip->setBounds({0, 0, s.width, s.height});
      chip->setCenter({w / 2, top + s.height / 2});
      top += s.height;
    }
    followUpsView_->setFrame({0, y + kVerticalSpacing, w, top});
  }
}

// ---- Edit menu of voice replies ----

std::shared_ptr<ui::Menu> ZorbMessageCell::editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                                    const std::vector<ui::MenuElement>& suggested) {
  (void)range;
  std::vector<ui::MenuElement> items = suggested;
  // Inserts behind the first item, or at the front when there is none. The later insertion comes
  // out ahead: Copy and Look Up with a partial selection become Copy, Select All, Unselect, Look
  // Up.
  auto insertSecond = [&](ui::MenuElement e) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(1, items.size())), std::move(e));
  };
  const ui::TextRange selection = view.selectedRange();
  // The menu may outlive the text view, so its actions hold the view weakly and do nothing once it
  // is gone.
  std::weak_ptr<ui::View> weakView = view.sharedSelf();
  if (!selection.empty()) {
    insertSecond(ui::MenuAction::make("Unselect", [weakView] {
      if (auto v = std::dynamic_pointer_cast<ui::AttributedTextView>(weakView.lock())) v->setSelectedRange({0, 0});
    }));
  }
  // An empty text counts as wholly selected, since location, end and length are all 0, so Select
  // All is not added for it.
  const bool wholeText = selection.location == 0 && selection.end() == view.attributedText().length();
  const bool hasSelectAll = std::any_of(items.begin(), items.end(), [](const ui::MenuElement& e) {
    const auto* a = std::get_if<ui::MenuAction>(&e);
    return a && a->title == "Select All";
  });
  if (!wholeText && !hasSelectAll) {
    insertSecond(ui::MenuAction::make("Select All", [weakView] {
      if (auto v = std::dynamic_pointer_cast<ui::AttributedTextView>(weakView.lock())) v->selectAll();
    }));
  }
  return ui::Menu::make("", std::move(items));
}

}  // namespace zorb::conversation
