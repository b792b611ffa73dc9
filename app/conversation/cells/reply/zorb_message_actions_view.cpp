/*
 * Builds the row of icon buttons under one reply, decides which of them show, and turns taps into
 * calls on the chat view model, the pasteboard or the read-aloud manager. `make` constructs the
 * bar, wires the taps, builds the menu and then adds the subviews. A set of const rules over the
 * message, the gates and the configuration is asked twice, by `updateSubviews` to add buttons and
 * by `layoutSubviews` to place them, so the two must agree. The vote in `sentFeedback_` also
 * steers the layout, and `copyUUID_` ties a delayed icon reset to the tap that started it.
 */
#include "app/conversation/cells/reply/zorb_message_actions_view.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/cells/reply/reply_feedback_record.h"
#include "app/conversation/cells/switch_sibling.h"
#include "app/chat/message_analytics.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/uuid.h"
#include "platform/markdown/markup.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

namespace {

constexpr const char* kPlainTextType = "public.text";
constexpr const char* kHTMLType = "public.html";

// Icons are as large as the body font, so they follow the preferred text size at the time an image
// is made.
double actionPointSize() { return ui::Font::preferred(ui::TextStyle::body).pointSize(); }

ui::Image actionImage(const std::string& name) {
  const double side = actionPointSize();
  // Drawn in the button's tint, as symbols are.
  return ui::Image::named(name, {side, side}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
}

// The secondary tint: the label colour at half opacity.
ui::Color secondaryTint() { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5); }

// The title takes the button's initial tint, so that has to be read before `setTintColor` puts the
// secondary tint in its place. The button starts with empty bounds; the view's constructor sizes
// it.
std::shared_ptr<ZorbMessageActionsButton> makeActionButton(const std::string& image, const std::string& label,
                                                           ui::SystemVersion system) {
  auto button = std::make_shared<ZorbMessageActionsButton>(ui::Rect{}, system);
  button->setTitleColor(button->tintColor());
  button->setImage(actionImage(image));
  button->setTintColor(secondaryTint());
  button->setAccessibilityLabel(label);
  return button;
}

// A message made up of spaces and line breaks counts as having no text.
bool hasText(const models::Message& m) { return !models::trimmedWhitespaceAndNewlines(m.message).empty(); }

}  // namespace

// Works in two steps because the tap targets, the weak closures and `buildMenu` need a bar that a
// shared pointer already owns. The constructor alone leaves the buttons without actions and adds
// no subviews.
std::shared_ptr<ZorbMessageActionsView> ZorbMessageActionsView::make(Configuration configuration,
                                                                     std::weak_ptr<ZorbMessageSubviewDelegate> delegate,
                                                                     Services services) {
  auto bar = std::make_shared<ZorbMessageActionsView>(std::move(configuration), std::move(delegate),
                                                      std::move(services));
  std::weak_ptr<ZorbMessageActionsView> weak = bar;
  // The callback gets its target back as a plain `ui::View`, so the downcast is valid only because
  // the target registered here is the bar itself.
  auto target = [&](const std::shared_ptr<ZorbMessageActionsButton>& button, const std::string& name,
                    void (ZorbMessageActionsView::*tap)()) {
    button->addTarget(
        bar, name, [tap](ui::View& view, appui::ZBButton&) { (static_cast<ZorbMessageActionsView&>(view).*tap)(); },
        ui::ControlEvent::touchUpInside);
  };
  target(bar->copyButton, "copyTapped:", &ZorbMessageActionsView::copyTapped);
  target(bar->thumbsUpButton, "thumbsUpTapped:", &ZorbMessageActionsView::thumbsUpTapped);
  target(bar->thumbsDownButton, "thumbsDownTapped:", &ZorbMessageActionsView::thumbsDownTapped);
  target(bar->speechButton, "speechTapped:", &ZorbMessageActionsView::speechTapped);
  target(bar->retryButton, "retryTapped:", &ZorbMessageActionsView::retryTapped);
  target(bar->shareLinkButton, "shareTapped:", &ZorbMessageActionsView::shareTapped);
  target(bar->downloadButton, "downloadTapped:", &ZorbMessageActionsView::downloadTapped);
  // The bar owns the switcher, so a strong pointer in these closures would form a cycle and keep
  // both alive.
  bar->siblingsSwitcher->forward = [weak] {
    if (auto b = weak.lock()) b->siblingTapped(true);
  };
  bar->siblingsSwitcher->backward = [weak] {
    if (auto b = weak.lock()) b->siblingTapped(false);
  };
  bar->moreActionsMenu->menu = bar->buildMenu();
  bar->moreActionsMenu->showsMenuAsPrimaryAction = true;
  bar->updateSubviews();
  return bar;
}

// Members are initialised in the order the header declares them, not in the order of this list.
// The buttons read `services.system` and must therefore stay declared ahead of `services_`, whose
// initialiser moves the parameter away. From `configuration` only the message is moved, so its
// other fields can still be read afterwards.
ZorbMessageActionsView::ZorbMessageActionsView(Configuration configuration,
                                               std::weak_ptr<ZorbMessageSubviewDelegate> delegate, Services services)
    : isLastMessage(configuration.isLastMessage),
      isVoice(configuration.isVoice),
      copyButton(makeActionButton("zorb-copy", "Copy Text", services.system)),
      downloadButton(makeActionButton("zorb-save", "Download Images", services.system)),
      downloadProgressView(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)),
      shareLinkButton(makeActionButton("zorb-share", "Share Conversation", services.system)),
      shareLinkProgressView(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)),
      thumbsUpButton(makeActionButton("zorb-thumbs-up", "Thumbs Up", services.system)),
      thumbsDownButton(makeActionButton("zorb-thumbs-down", "Thumbs Down", services.system)),
      speechButton(makeActionButton("zorb-speaker", "Speech", services.system)),
      retryButton(makeActionButton("zorb-regenerate", "Regenerate", services.system)),
      moreActionsMenu(makeActionButton("zorb-3-dots", "More Actions Menu", services.system)),
      siblingsSwitcher(std::make_shared<appui::SiblingSwitcherActionView>(configuration.siblings, configuration.currentIndex)),
      message_(std::move(configuration.message)),
      siblings_(configuration.siblings),
      isModerated_(configuration.isModerated),
      isShare_(configuration.isShare),
      delegate_(std::move(delegate)),
      services_(std::move(services)) {
  // `layoutSubviews` moves these buttons by their centre and reads the width set here, so a button
  // left out of this list would take up no room in the row.
  for (const auto& b : {copyButton, downloadButton, shareLinkButton, thumbsUpButton, thumbsDownButton, speechButton,
                        retryButton, moreActionsMenu}) {
    b->setBounds({0, 0, kButtonSize.width, kButtonSize.height});
  }
}

// Looks the view model up afresh on each call, since the cell may be gone by the time a tap or a
// menu entry runs. The result can be null, and callers test it.
std::shared_ptr<chat::ChatViewModel> ZorbMessageActionsView::chatViewModel() const {
  auto d = delegate_.lock();
  return d ? d->chatViewModel() : nullptr;
}

// Calling an empty `std::function` throws, hence the test before the call.
bool ZorbMessageActionsView::gate(const std::string& name) const {
  return services_.checkGate && services_.checkGate(name);
}

// The event goes through the view model's host, so nothing is recorded once the view model cannot
// be reached.
void ZorbMessageActionsView::logEvent(const std::string& name) const {
  if (auto chat = chatViewModel()) {
    chat->host().logEvent(name, chat::responseAnalyticsProperties(message_), telemetry::allTrackers());
  }
}

// ---- Rules ----

bool ZorbMessageActionsView::isComplete() const {
  using C = models::Message::State::Case;
  // A cancelled reply counts as complete only without generated images; a failed or finished one
  // counts either way.
  return message_.state.is(C::failed) || message_.state.is(C::finished) ||
         (message_.state.is(C::cancelled) && message_.generatedImages.empty());
}

bool ZorbMessageActionsView::hasCopyableText() const { return message_.generatedImages.empty() && hasText(message_); }

// The checks go from the bar's own fields to the user's profile and last to the question put to
// the platform. The profile may be absent, and so may its user name; either rules posting out.
bool ZorbMessageActionsView::canPostToVane() const {
  if (isShare_ || !(isComplete() || isModerated_)) return false;
  auto chat = chatViewModel();
  if (!chat) return false;
  const auto profile = chat->userManager()->userProfile.value();
  if (!profile || !profile->vaneUsername) return false;
  return services_.canOpenURL && services_.canOpenURL("quillet://");
}

// The shared condition for feedback, retry and the menu. More than one version is enough by
// itself, so an unfinished reply without text still gets its row when `siblings_` is 2, but not
// when it is 1, unless it is moderated or shared.
bool ZorbMessageActionsView::rowHasContent() const {
  const bool finishedImages =
      !message_.generatedImages.empty() && message_.state.is(models::Message::State::Case::finished);
  return hasCopyableText() || finishedImages || isComplete() || isModerated_ || isShare_ || siblings_ > 1;
}

bool ZorbMessageActionsView::showsFeedback() const { return rowHasContent() && !isModerated_ && !isShare_; }

// Speech does not wait for the reply to be complete: text is enough to show the button, though
// `speechTapped` still needs a response ID.
bool ZorbMessageActionsView::showsSpeech() const {
  return gate("ios_voice_text_to_speech_enabled") && !isShare_ && !isVoice && message_.generatedImages.empty() &&
         hasText(message_);
}

bool ZorbMessageActionsView::showsDownload() const {
  return !message_.generatedImages.empty() && message_.state.is(models::Message::State::Case::finished);
}

bool ZorbMessageActionsView::showsShare() const { return !isShare_ && (isComplete() || isModerated_); }

// `isLastMessage` and `isVoice` are public and may change after construction, so this answer can
// differ from one layout pass to the next.
bool ZorbMessageActionsView::showsRetry() const { return !isVoice && !isModerated_ && !isShare_ && isLastMessage; }

// Decides whether the menu button shows, not what the menu holds. The conversation ID and issue
// entries do not count here, so a reply can have no menu button although `buildMenu` gave it
// entries.
bool ZorbMessageActionsView::showsMoreActions() const {
  const bool memories = !message_.memoryReferences.empty() && gate("show_memories_in_chat") && !isShare_;
  return memories || hasCopyableText() || canPostToVane() || isModerated_;
}

// This only adds: a rule that has turned false does not take its button away. The adding order is
// not the order on screen either, as share is added before the thumbs but placed after retry.
void ZorbMessageActionsView::updateSubviews() {
  if (hasCopyableText()) addSubview(copyButton);
  if (showsDownload()) addSubview(downloadButton);
  if (showsShare()) addSubview(shareLinkButton);
  if (showsFeedback()) {
    addSubview(thumbsUpButton);
    addSubview(thumbsDownButton);
  }
  if (showsSpeech()) addSubview(speechButton);
  if (rowHasContent()) {
    if (showsRetry()) addSubview(retryButton);
    if (showsMoreActions()) addSubview(moreActionsMenu);
  }
  // The switcher and the time label share the right edge. The switcher wins, and the label is then
  // not worked out at all.
  if (siblings_ >= 2) {
    addSubview(siblingsSwitcher);
    return;
  }
  addTTFTLabel();
}

// The reply's model must be in the user's current list; an ID not found there, or a mode of
// `unknown`, gives no prefix.
std::string ZorbMessageActionsView::responseModelPrefix() const {
  if (!gate("ios_chat_show_response_model_enabled") || !message_.model) return {};
  auto chat = chatViewModel();
  if (!chat) return {};
  const auto models = chat->userManager()->availableModels.value().models;
  const auto found = std::find_if(models.begin(), models.end(), [&](const auto& m) { return m.id == *message_.model; });
  if (found == models.end()) return {};
  std::string label;
  switch (found->modelMode) {
    case models::ZorbLanguageModelMode::auto_: label = "Auto"; break;
    case models::ZorbLanguageModelMode::fast: label = "Fast"; break;
    case models::ZorbLanguageModelMode::expert: label = "Expert"; break;
    case models::ZorbLanguageModelMode::brontal: label = "Brontal"; break;
    case models::ZorbLanguageModelMode::unknown: return {};
  }
  return label + " \u2022 ";
}

// Calling this creates the label, and `layoutSubviews` takes a null `ttftButton_` to mean there is
// none. Code that merely wants to know should ask `hasTTFTButton`.
appui::ZBButton& ZorbMessageActionsView::ttftButton() {
  if (!ttftButton_) {
    ttftButton_ = std::make_shared<appui::ZBButton>(ui::Rect{}, services_.system);
    ttftButton_->setTitleColor(ttftButton_->tintColor());
    ttftButton_->titleLabel().setFont(ui::Font::preferred(ui::TextStyle::caption1));
    ttftButton_->setTintColor(secondaryTint());
    ttftButton_->setTitleColor(secondaryTint());
    ttftButton_->setAccessibilityLabel("Fallback Action");
  }
  return *ttftButton_;
}

// A time already in the table wins over one worked out from the message. Otherwise both dates are
// needed and the reply must have no generated images. With creation at 10.00 s and the first token
// at 10.84 s the time is "0.84s", which a Fast model with its gate on turns into "Fast • 0.84s".
void ZorbMessageActionsView::addTTFTLabel() {
  if (!message_.responseID) return;
  if (!gate(isVoice ? "ios_voice_show_time_to_first_any_token" : "ios_show_time_to_first_any_token")) return;
  const std::string& responseID = *message_.responseID;
  if (services_.ttftStore) {
    auto stored = services_.ttftStore->messageIDToTTFT.find(responseID);
    if (stored != services_.ttftStore->messageIDToTTFT.end()) {
      // The table holds the bare time, so the prefix is worked out again here and follows the
      // current gate and model list.
      ttftButton().setTitle(responseModelPrefix() + stored->second);
      addSubview(ttftButton_);
      return;
    }
  }
  const auto first = message_.firstTokenDate();
  if (!first || !message_.createTime || !message_.generatedImages.empty()) return;
  const double interval = first->timeIntervalSince(*message_.createTime);
  // Written this way round, the test drops a NaN as well as zero and negative intervals.
  if (!(interval > 0)) return;
  char formatted[32];
  std::snprintf(formatted, sizeof formatted, "%.2fs", interval);
  const std::string title = responseModelPrefix() + formatted;
  if (ttftButton_ && ttftButton_->title(ui::ControlState::normal) == title) return;
  ttftButton().setTitle(title);
  addSubview(ttftButton_);
  if (services_.ttftStore) {
    // Stored before `send`, so that the table sent out already contains this entry.
    services_.ttftStore->messageIDToTTFT[responseID] = formatted;
    services_.ttftStore->send(services_.ttftStore->messageIDToTTFT);
  }
}

// ---- Menu ----

std::shared_ptr<ui::Menu> ZorbMessageActionsView::buildMenu() {
  // The menu hangs on a button the bar owns, so its entries hold the bar weakly to avoid a cycle.
  std::weak_ptr<ZorbMessageActionsView> weak = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  // The app's own images ("zorb-…") come from its assets; the others are
  // system symbols.
  auto entry = [&](const std::string& title, const std::string& image, void (ZorbMessageActionsView::*run)()) {
    // `weak` and `run` are captured by value because the action outlives this call.
    ui::MenuAction a = ui::MenuAction::make(title, [weak, run] {
      if (auto b = weak.lock()) ((*b).*run)();
    });
    (image.starts_with("zorb-") ? a.assetImageName : a.imageName) = image;
    return a;
  };
  std::vector<ui::MenuElement> items;
  if (hasCopyableText()) items.push_back(entry("Copy Plaintext", "zorb-copy", &ZorbMessageActionsView::copyPlainText));
  // Added without a condition, so the menu is never empty.
  items.push_back(entry("Copy Conversation ID", "zorb-copy", &ZorbMessageActionsView::copyConversationID));
  if (gate("ios_show_report_issue_in_chat")) {
    items.push_back(entry("Report Issue", "exclamationmark.bubble", &ZorbMessageActionsView::reportIssueTapped));
  }
  if (canPostToVane()) items.push_back(entry("Post to Vane", "zorb-share", &ZorbMessageActionsView::postToVane));
  if (!message_.memoryReferences.empty() && gate("show_memories_in_chat") && !isShare_) {
    items.push_back(entry("Referenced Chats", "zorb-memories", &ZorbMessageActionsView::referencedChatsTapped));
  }
  return ui::Menu::make("", std::move(items));
}

// ---- Taps ----

void ZorbMessageActionsView::copyTapped() {
  // Marks this tap as the latest. With taps at 0 s and 1.5 s, the first reset runs at 2 s, finds
  // another ID in `copyUUID_` and leaves the checkmark; the second brings the copy icon back at
  // 3.5 s.
  const std::string uuid = foundation::Uuid::random().uuidString();
  copyUUID_ = uuid;
  const std::string markdown = markup::parseDocument(message_.message).format();
  const std::string html = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>" +
                           markup::renderHTML(message_.message) + "</body></html>";
  ui::Window* w = window();
  if (w) {
    // One item in two representations, so the place it is pasted into can take either the HTML or
    // the text.
    w->system().pasteboard.setItems({{{kPlainTextType, markdown}, {kHTMLType, html}}});
    w->system().haptic(ui::HapticKind::notificationSuccess);
  }
  logEvent("chat_copy_pressed");
  showImage(*copyButton, "zorb-checkmark");
  if (!w) return;
  std::weak_ptr<ZorbMessageActionsView> weak = std::static_pointer_cast<ZorbMessageActionsView>(sharedSelf());
  w->timeline().post(2.0, [weak, uuid] {
    auto b = weak.lock();
    if (b && b->copyUUID_ == uuid) b->showImage(*b->copyButton, "zorb-copy");
  });
}

void ZorbMessageActionsView::copyPlainText() {
  // Compiled once, on the first call, and shared by all bars. It matches from a "<" to the next
  // ">", so "<b>Hi</b>" is copied as "Hi".
  static const std::regex kTag("<[^>]+>");
  ui::Window* w = window();
  if (!w) return;
  w->system().pasteboard.setItems({{{kPlainTextType, std::regex_replace(message_.message, kTag, "")}}});
}

void ZorbMessageActionsView::copyConversationID() {
  auto chat = chatViewModel();
  ui::Window* w = window();
  if (!chat || !w) return;
  // This is the conversation selected at the time of the tap. When it has no ID yet, the
  // pasteboard keeps what it had.
  const auto id = chat->conversationsManager()->list().selectedConversation().conversationID;
  if (id) w->system().pasteboard.setItems({{{kPlainTextType, *id}}});
}

void ZorbMessageActionsView::showImage(appui::ZBButton& button, const std::string& image) {
  button.setImage(actionImage(image));
}

// `other` is the thumb that was not tapped. Callers set `sentFeedback_` first, because the layout
// pass forced here reads it to close or reopen the gap. The alpha is needed too: the button stays
// a subview and keeps its old centre, where a neighbour may now sit.
void ZorbMessageActionsView::relayout(const std::shared_ptr<ZorbMessageActionsButton>& other, double alpha) {
  other->setAlpha(alpha);
  setNeedsLayout();
  layoutIfNeeded();
}

// Tapping a chosen thumb again withdraws the vote in the bar alone; `sendFeedback` is called only
// when a vote is set. The icon and the vote change even when there is no view model to send
// through.
void ZorbMessageActionsView::thumbsUpTapped() {
  if (sentFeedback_ != Feedback::up) {
    sentFeedback_ = Feedback::up;
    showImage(*thumbsUpButton, "zorb-thumbs-up-filled");
    if (auto chat = chatViewModel()) sendFeedback(*chat, message_, "chat_positive_feedback_pressed", std::nullopt);
    relayout(thumbsDownButton, 0);
  } else {
    sentFeedback_.reset();
    showImage(*thumbsUpButton, "zorb-thumbs-up");
    relayout(thumbsDownButton, 1);
  }
}

// The mirror of `thumbsUpTapped`, except that hiding the other thumb also moves this one left into
// its slot.
void ZorbMessageActionsView::thumbsDownTapped() {
  if (sentFeedback_ == Feedback::down) {
    sentFeedback_.reset();
    showImage(*thumbsDownButton, "zorb-thumbs-down");
    relayout(thumbsUpButton, 1);
  } else {
    sentFeedback_ = Feedback::down;
    if (auto chat = chatViewModel()) sendFeedback(*chat, message_, "chat_negative_feedback_pressed", std::nullopt);
    showImage(*thumbsDownButton, "zorb-thumbs-down-filled");
    relayout(thumbsUpButton, 0);
  }
}

// The player is looked up by response ID, so for a reply without one the tap does nothing and is
// not logged.
void ZorbMessageActionsView::speechTapped() {
  auto chat = chatViewModel();
  if (!chat || !message_.responseID) return;
  logEvent("chat_speech_pressed");
  if (!services_.textToSpeech) return;
  // The closure captures nothing of the bar, so playback can start even if the bar was replaced
  // before the player arrived.
  services_.textToSpeech->player(*message_.responseID, [](std::shared_ptr<TextToSpeechPlayer> player) {
    if (!player) return;
    player->play();
    // Sent only on a change, so subscribers are not told again about a player that is already
    // open.
    if (!player->isOpen().value()) player->isOpen().send(true);
  });
}

// The reply is named by its local ID, so one without a response ID can be regenerated too.
void ZorbMessageActionsView::retryTapped() {
  auto chat = chatViewModel();
  if (!chat) return;
  logEvent("chat_regenerate_pressed");
  chat->regenerateResponse(message_.localID, std::nullopt, chat::ChatViewModel::RegenerateOptions::none());
}

void ZorbMessageActionsView::reportIssueTapped() {
  auto chat = chatViewModel();
  if (!chat) return;
  logEvent("chat_report_issue_pressed");
  chat->chatConversationManager().showReportIssue.send({message_, std::nullopt});
}

void ZorbMessageActionsView::referencedChatsTapped() {
  auto chat = chatViewModel();
  if (!chat) return;
  logEvent("chat_memories_pressed");
  chat->chatConversationManager().showMemories.send(message_);
}

void ZorbMessageActionsView::siblingTapped(bool forward) {
  logEvent(forward ? "chat_siblings_forward_pressed" : "chat_siblings_backward_pressed");
  auto chat = chatViewModel();
  if (!chat) return;
  switchSibling(*chat, message_.localID, forward);
}

// ---- Layout ----

ui::Size ZorbMessageActionsView::sizeThatFits(ui::Size size) const {
  // Zero for a bar without subviews, and at least 40 with any icon button. A thumb hidden by a
  // vote is still a subview, so voting does not change the height.
  double height = 0;
  for (const auto& sub : subviews()) height = std::max(height, sub->bounds().height());
  return {size.width, height};
}

bool ZorbMessageActionsView::pointInside(ui::Point p) const {
  return ZorbMessageActionsButton::insideExtendedBounds(bounds(), p);
}

void ZorbMessageActionsView::layoutSubviews() {
  View::layoutSubviews();
  const double midY = bounds().height() / 2;
  double x = 0;
  // Packs the views from the left. With 34-point buttons and no spacing the centres fall at x =
  // 17, 51, 85 and so on.
  auto place = [&](ui::View& v) {
    const ui::Size s = v.bounds().size;
    v.setCenter({x + s.width / 2, midY});
    x += s.width + kSpacing;
  };
  if (hasCopyableText()) place(*copyButton);
  if (showsDownload()) place(*downloadButton);
  if (showsFeedback()) {
    // The thumb not chosen gets no slot. With copy, both thumbs and speech showing, speech is
    // centred at 119; after a vote it moves to 85.
    if (sentFeedback_ != Feedback::down) place(*thumbsUpButton);
    if (sentFeedback_ != Feedback::up) place(*thumbsDownButton);
  }
  if (showsSpeech()) place(*speechButton);
  if (rowHasContent()) {
    if (showsRetry()) place(*retryButton);
    // `showsShare` being true implies `rowHasContent`, so nesting it here gives the same answer as
    // the separate test in `updateSubviews`.
    if (showsShare()) place(*shareLinkButton);
    if (showsMoreActions()) place(*moreActionsMenu);
  }
  if (siblings_ >= 2) {
    // Aligned to the right edge: in a bar 300 wide, a switcher 60 wide is centred at 270 and spans
    // 240 to 300.
    const ui::Size s = siblingsSwitcher->sizeThatFits(bounds().size);
    siblingsSwitcher->setBounds({0, 0, s.width, s.height});
    siblingsSwitcher->setCenter({bounds().width() - s.width / 2, midY});
  } else if (ttftButton_) {
    // Measured on each pass, because a new title changes the width.
    const ui::Size s = ttftButton_->intrinsicContentSize();
    ttftButton_->setBounds({0, 0, s.width, s.height});
    ttftButton_->setCenter({bounds().width() - s.width / 2, midY});
  }
}

}  // namespace zorb::conversation
