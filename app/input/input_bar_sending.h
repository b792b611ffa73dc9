// InputBarSending: the sending end of an input bar: the mode of its trailing
// button, whether the composition may be sent, and the send action that the
// button, the text field's Return and the arrival of credentials run. A
// normal send validates, closes the keyboard, runs the age check, then
// empties the composer and hands a copy of the composition to the chat view
// model; an edit goes to the chat view model's edit; stop cancels the
// selected conversation's reply.
//
// Every send path checks `canSend` (no failed attachment, at most 390000
// characters): the button, Return and a send resumed when credentials
// arrive. A send pressed before the session has credentials shows the
// spinner and completes by itself when they come.
//
// Lives on the main loop; made with `create` (its subscriptions and tasks
// hold it weakly). Sends, edits and stops run as main-loop tasks.
//
//   auto sending = InputBarSending::create({.loop = loop, .chatViewModel = chat, ...});
//   sending->buttonPressed();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/chat_view_model.h"
#include "app/input/age_verification.h"
#include "app/input/composition_manager.h"
#include "app/input/input_bar_layout.h"
#include "app/input/send_button_mode.h"
#include "app/session/zorb_model.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::input {

class InputBarSending : public std::enable_shared_from_this<InputBarSending> {
 public:
  enum class Haptic { lightImpact, successNotification };

  struct Dependencies {
    runtime::MainLoop& loop;
    const runtime::Clock& clock;
    std::shared_ptr<chat::ChatViewModel> chatViewModel;
    std::shared_ptr<CompositionManager> compositionManager;
    std::shared_ptr<chat::UserStateSource> userManager;
    std::shared_ptr<session::ZorbModel> session;
    std::function<void(std::string_view, telemetry::LogLevel)> log;
    // One analytics event, without value or properties, for every tracker.
    std::function<void(const std::string&)> logEvent;
    std::function<void(Haptic)> playHaptic;
    // The page covering the main chat. The main bar's Return sends only
    // while none does; the companion bar's only while the companion page does.
    std::function<chat::SidebarLayout()> sidebarLayout;
    // The age check's options; default: minimum age 13.
    std::function<session::ShowAgeVerificationOptions()> ageCheckOptions;
    // The companion bar keeps the keyboard up after a send in a companion
    // chat and logs its own send line.
    InputBarVariant variant = InputBarVariant::main;
  };

  static std::shared_ptr<InputBarSending> create(Dependencies dependencies);

  // ---- The bar's state ----
  bool isWaitingForCredentials() const { return isWaitingForCredentials_; }
  // The selected conversation's reply is being generated.
  bool isGenerating() const;
  // A companion's chat is open.
  bool isCompanionConversation() const;
  bool isTranscribing() const { return isTranscribing_; }
  void setTranscribing(bool transcribing) { isTranscribing_ = transcribing; }
  // Follows a dictation's transcribing state (the microphone button's).
  void followTranscribing(const runtime::Publisher<bool>& transcribing);
  bool showTypeaheads() const { return showTypeaheads_; }
  void setShowTypeaheads(bool show) { showTypeaheads_ = show; }

  SendButtonMode sendButtonMode() const;
  // No attachment has failed and the text has at most 390000 characters.
  bool canSend() const;

  // ---- Send paths ----
  // The trailing button: sends in the current mode when `canSend`.
  void buttonPressed();
  // The text field's Return: as the button, when the sidebar rule allows.
  void returnPressed();
  // The send action in `mode` (the edit send ignores the mode).
  void sendPressed(SendButtonMode mode);

  const AgeVerification& ageVerification() const { return ageVerification_; }

 private:
  explicit InputBarSending(Dependencies dependencies);
  void subscribe();
  void log(std::string_view line, telemetry::LogLevel level) const;
  void normalSend();
  void sendComposition();
  void editSend(const std::string& editingID);
  void stop();
  void dismissKeyboard();

  runtime::MainLoop& loop_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<CompositionManager> composer_;
  std::shared_ptr<chat::UserStateSource> user_;
  std::shared_ptr<session::ZorbModel> session_;
  std::function<void(std::string_view, telemetry::LogLevel)> log_;
  std::function<void(const std::string&)> logEvent_;
  std::function<void(Haptic)> playHaptic_;
  std::function<chat::SidebarLayout()> sidebarLayout_;
  InputBarVariant variant_;
  std::function<session::ShowAgeVerificationOptions()> ageCheckOptions_;
  AgeVerification ageVerification_;

  bool isWaitingForCredentials_ = false;
  bool isTranscribing_ = false;
  bool showTypeaheads_ = false;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::input
