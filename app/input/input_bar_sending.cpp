/*
 * Turns presses of the send button and of Return into a send, an edit, a stop or nothing. Both
 * paths check canSend and then meet in sendPressed, which waits for credentials if there are none,
 * gives a running message edit precedence and otherwise acts on the button's mode. A normal send
 * goes through the age check before the composition is copied, cleared and handed to the chat.
 * Subscriptions and callbacks hold the object weakly, and the chat's work runs as detached tasks.
 */
#include "app/input/input_bar_sending.h"

#include <algorithm>

#include "app/chat/conversations_manager.h"
#include "platform/runtime/task_handle.h"

namespace zorb::input {

using telemetry::LogLevel;

std::shared_ptr<InputBarSending> InputBarSending::create(Dependencies dependencies) {
  std::shared_ptr<InputBarSending> sending(new InputBarSending(std::move(dependencies)));
  // Separate from the constructor because weak_from_this works only once a shared_ptr owns the
  // object.
  sending->subscribe();
  return sending;
}

// The age check is given the members user_ and session_, not the fields of `d`, which have been
// moved from. Those members must therefore be declared before ageVerification_.
InputBarSending::InputBarSending(Dependencies d)
    : loop_(d.loop),
      chat_(std::move(d.chatViewModel)),
      composer_(std::move(d.compositionManager)),
      user_(std::move(d.userManager)),
      session_(std::move(d.session)),
      log_(std::move(d.log)),
      logEvent_(std::move(d.logEvent)),
      playHaptic_(std::move(d.playHaptic)),
      sidebarLayout_(std::move(d.sidebarLayout)),
      variant_(d.variant),
      ageCheckOptions_(std::move(d.ageCheckOptions)),
      ageVerification_(user_, session_, d.clock) {}

void InputBarSending::subscribe() {
  std::weak_ptr<InputBarSending> weak = weak_from_this();
  // A hardware Return sends only in the send mode, through the Return path.
  composer_->resizableTextFieldModel().hardwareKeyboardReturned.sink([weak](const int&) {
    auto self = weak.lock();
    if (self && self->sendButtonMode() == SendButtonMode::send) self->returnPressed();
  }).store(cancellables_);
  // The Return subscription above is already in place, so it works without a session too.
  if (!session_) return;
  // A send pressed without credentials resumes when they arrive, through the
  // same checks as a press.
  session_->credentials.sink([weak](const std::optional<session::Credentials>& credentials) {
    auto self = weak.lock();
    // New credentials matter only after a press that had to wait; any other sign-in or credential
    // update sends nothing.
    if (!self || !credentials || !self->isWaitingForCredentials_) return;
    // Cleared before the mode is computed below, since this flag is one of its inputs and the
    // press would otherwise still count as waiting.
    self->isWaitingForCredentials_ = false;
    if (!self->canSend()) {
      self->log("Send after credentials skipped: the composition cannot be sent", LogLevel::warning);
      return;
    }
    self->sendPressed(self->sendButtonMode());
  }).store(cancellables_);
}

void InputBarSending::followTranscribing(const runtime::Publisher<bool>& transcribing) {
  loop_.assertCurrent();
  std::weak_ptr<InputBarSending> weak = weak_from_this();
  transcribing.sink([weak](const bool& on) {
    if (auto self = weak.lock()) self->setTranscribing(on);
  }).store(cancellables_);
}

void InputBarSending::log(std::string_view line, LogLevel level) const {
  if (log_) log_(line, level);
}

// Looks only at the selected conversation: a reply being generated in another one does not count.
bool InputBarSending::isGenerating() const {
  if (!chat_) return false;
  auto& store = *chat_->conversationsManager();
  const auto selected = store.list().selectedConversationLocalID().value();
  const auto generating = store.tasks().generatingConversationLocalIDs().value();
  return std::find(generating.begin(), generating.end(), selected) != generating.end();
}

SendButtonMode InputBarSending::sendButtonMode() const {
  return input::sendButtonMode({.isWaitingForCredentials = isWaitingForCredentials_,
                                .isGenerating = isGenerating(),
                                .isTranscribing = isTranscribing_,
                                .hasContent = !composer_->composition().isEmpty()});
}

// An empty composition passes; emptiness is the mode's concern, through hasContent. A single
// failed attachment blocks sending until it is removed or the composition is reset.
bool InputBarSending::canSend() const {
  const auto& composition = composer_->composition();
  if (std::any_of(composition.attachments.begin(), composition.attachments.end(),
                  [](const models::MessageAttachment& a) { return a.hasError; })) {
    return false;
  }
  return !composer_->textExceedsMaxInputLength();
}

void InputBarSending::buttonPressed() {
  loop_.assertCurrent();
  if (!canSend()) return;
  sendPressed(sendButtonMode());
}

bool InputBarSending::isCompanionConversation() const {
  return chat_ && chat_->conversationsManager()->list().selectedCompanionID().value().has_value();
}

void InputBarSending::returnPressed() {
  loop_.assertCurrent();
  const auto page = sidebarLayout_ ? sidebarLayout_() : chat::SidebarLayout::none;
  // Return works only on the bar's own page: none for the main bar, companions for the companion
  // bar. Without a sidebarLayout_ callback the page is none, so Return in a companion bar does
  // nothing.
  const auto allowed = variant_ == InputBarVariant::companion ? chat::SidebarLayout::companions
                                                               : chat::SidebarLayout::none;
  if (page != allowed) return;
  if (!canSend()) return;
  sendPressed(sendButtonMode());
}

void InputBarSending::sendPressed(SendButtonMode mode) {
  loop_.assertCurrent();
  // Comes before the edit and mode checks, so a waiting press leaves the composition untouched.
  // When credentials arrive the mode is computed afresh rather than remembered.
  if (!session_ || !session_->credentials.value()) {
    isWaitingForCredentials_ = true;
    return;
  }
  // `editing` is a local copy of the id, so the reference passed to editSend stays valid when
  // editSend clears the subject.
  if (auto editing = composer_->editingMessageLocalID().value()) return editSend(*editing);
  switch (mode) {
    case SendButtonMode::send:
      return normalSend();
    case SendButtonMode::stop:
      return stop();
    case SendButtonMode::empty:
    case SendButtonMode::loadingCredentials:
    case SendButtonMode::transcribing:
      return;
  }
}

void InputBarSending::dismissKeyboard() { composer_->becomeFirstResponder(false); }

void InputBarSending::editSend(const std::string& editingID) {
  // Copied before the reset, which empties the composition and the text field.
  models::Composition copy = composer_->composition();
  composer_->resetComposition();
  if (chat_) runtime::spawnDetached(loop_, chat_->editMessage(std::move(copy), editingID));
  composer_->editingMessageLocalID().send(std::nullopt);
  dismissKeyboard();
}

// Deals with shortcut tiles first, then the keyboard, then the age check. For example, two tiles
// and nothing else attached expand the first tile and end here, whereas two tiles and a photo drop
// both tiles and go on to send the photo.
void InputBarSending::normalSend() {
  const bool companion = variant_ == InputBarVariant::companion;
  log(companion ? "Send pressed - companion" : "Send pressed - normal", LogLevel::info);
  if (showTypeaheads_ && logEvent_) logEvent_("send_button_pressed_when_typeaheads_shown");
  if (user_ && user_->hapticFeedbackGeneral && playHaptic_) playHaptic_(Haptic::lightImpact);

  const auto& composition = composer_->composition();
  if (!composition.templateAttachments().empty()) {
    if (composition.nonTemplateAttachments().empty()) {
      // Shortcut tiles alone are not sendable: the first one grows instead.
      composer_->changeComposition([](models::Composition& c) {
        for (auto& a : c.attachments) {
          if (a.source && a.source->isTemplate()) {
            a.isExpandedHorizontally = true;
            // Only the first tile grows; without the break all of them would.
            break;
          }
        }
      });
      return;
    }
    composer_->changeComposition([](models::Composition& c) {
      std::erase_if(c.attachments, [](const models::MessageAttachment& a) { return a.source && a.source->isTemplate(); });
    });
  }
  // In a companion conversation the companion bar keeps the keyboard up, ready for the next
  // message.
  if (!companion || !isCompanionConversation()) dismissKeyboard();
  std::weak_ptr<InputBarSending> weak = weak_from_this();
  const auto options = ageCheckOptions_ ? ageCheckOptions_() : session::ShowAgeVerificationOptions{};
  // The composition is not captured here: sendComposition reads it when the check calls back, so
  // what it holds at that moment is sent. If this object is gone by then, nothing is sent.
  ageVerification_.run(options, [weak] {
    if (auto self = weak.lock()) self->sendComposition();
  });
}

void InputBarSending::sendComposition() {
  models::Composition copy = composer_->composition();
  composer_->resetComposition();
  if (!chat_) return;
  // Announced before the sending task is spawned, so listeners hear of the send first.
  chat_->willSendComposition().send(std::monostate{});
  runtime::spawnDetached(loop_, chat_->sendComposition(std::move(copy), showTypeaheads_));
}

void InputBarSending::stop() {
  if (playHaptic_) playHaptic_(Haptic::successNotification);
  if (!chat_) return;
  // The queued job holds the chat itself, not this object, so the stop goes through even if the
  // bar goes away first. The conversation is looked up when the job runs, so it is the one
  // selected then that is cancelled.
  auto chat = chat_;
  loop_.async([chat] {
    const auto conversation = chat->conversationsManager()->list().selectedConversation();
    runtime::spawnDetached(chat->loop(),
                           chat->cancelInflightMessageForCurrentConversation(conversation.conversationID,
                                                                             conversation.localID));
  });
}

}  // namespace zorb::input
