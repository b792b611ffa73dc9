// RootViewController: the window's root. It shows one child at a time, the
// onboarding and sign-in screen for the session state `login` or the main
// screen for `authless` and `authed`, lays the recoverable-account screen
// over everything while the account needs attention, keeps the window's
// light or dark style with the user's theme, publishes size classes and
// safe-area insets on the app view model, and is the one consumer of the
// app view model's `authenticateAnd...` requests: it makes sure a session
// exists (an anonymous one where that is allowed, else the sign-in screen)
// and then hands each request to the main screen.
//
// Lives on the main loop. Request handlers hold it weakly; a request that
// arrives after it is gone is dropped.
//
//   auto root = std::make_shared<RootViewController>(dependencies);
//   window->setRootViewController(root);   // loads it: it subscribes now
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/main_screen.h"
#include "app/shell/view_model.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::shell {

struct RootDependencies {
  runtime::MainLoop* loop = nullptr;
  ViewModel* viewModel = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  std::function<std::shared_ptr<ui::ViewController>()> makeOnboarding;
  std::function<std::shared_ptr<MainScreen>()> makeMainScreen;
  std::function<std::shared_ptr<ui::ViewController>()> makeRecoverableOverlay;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string& name)> event;
  std::function<bool(const std::string& gate)> checkGate;
  // Presents an alert over the top-most controller.
  std::function<void(std::string title, std::string message, std::vector<ui::AlertAction> actions)> presentAlert;
};

class RootViewController : public ui::ViewController {
 public:
  explicit RootViewController(RootDependencies dependencies);
  std::string className() const override { return "RootViewController"; }

  void viewDidLoad() override;
  void viewSafeAreaInsetsDidChange() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

  ui::ViewController* currentChild() const { return current_.get(); }
  ui::ViewController* recoverableOverlay() const { return overlay_.get(); }
  // The main screen, made on first use.
  MainScreen& mainScreen();
  ui::ViewController& onboarding();

  // ---- Request handlers ---------------------------------------------------
  void loadShareLinkConversation(const std::string& shareID);
  void loadShareContent(const std::vector<models::ShareContentRepresentation>& items);
  void loadLumoraPost(const std::string& postID);
  void loadLumoraImageData(const LinkedImageData& image);
  void loadConversation(const std::string& conversationID);
  void startVoiceOrCompanion(std::optional<std::string> avatarID, std::optional<models::CompanionFollowup> followup);
  void openLumora(bool upload);
  void launchNewConversation();
  // Asks the server for the conversation; shows the access alerts on failure.
  runtime::Task<bool> canLoadConversation(std::string conversationID);

 private:
  void showScreenForSessionState(const std::optional<session::ZorbState>& state);
  void showMainScreen(const session::ZorbStateContext& context);
  void transition(std::shared_ptr<ui::ViewController> child);
  void showRecoverableAuthStatus();
  void hideRecoverableAuthStatus();
  void applyThemeMode(models::ThemeMode mode);
  void publishSizeClasses();
  bool hasCredentials() const;
  bool isSignedIn() const;
  // Sends an anonymous user to sign-in, keeping their conversation.
  void sendToSignIn();
  runtime::Task<void> authlessThen(std::string what, session::ZorbStateContext context, std::function<void()> then);
  void requestConversationAccess(const std::string& conversationID);
  void log(std::string_view line, telemetry::LogLevel level = telemetry::LogLevel::info) const;
  void event(const std::string& name) const;
  template <class F>
  auto weakly(F f);

  RootDependencies deps_;
  std::shared_ptr<ui::ViewController> onboarding_;
  std::shared_ptr<MainScreen> main_;
  std::shared_ptr<ui::ViewController> current_;
  std::shared_ptr<ui::ViewController> overlay_;
  std::vector<runtime::Cancellable> cancellables_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::shell
