// EmailVerificationView: asks a signed-in user whose address is unconfirmed
// to confirm it. It names the address and offers Verify, which opens the
// account page outside the app. It checks by itself: each time the app
// becomes active while the view is on screen (and no check has succeeded
// yet) it asks the backend for the auth status; once the session is
// accepted it records "email_confirmation_finished", brings the main screen
// forward on a new conversation with the input focused and, half a second
// later, clears the session's unconfirmed-address status. Any other status
// is silent; the next activation checks again. Each appearance records
// "email_confirmation_viewed" (source "message").
//
// Declarative node; main loop. Needs EmailVerificationServices in the
// environment (the app hands in the session, the scene and the main
// screen); without them it shows the prompt and checks nothing.
//
//   root.environmentObject(std::make_shared<EmailVerificationServices>(
//       EmailVerificationServices::fromSession(loop, session, logEvent, accountPage)));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/auth_status.h"
#include "app/chat/chat_view_model.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session {
class ZorbModel;
}

namespace zorb::conversation::reply {

struct EmailVerificationServices {
  // The signed-in user's address; none when unknown.
  std::function<std::optional<std::string>()> email;
  // Calls `handler` each time the app's scene becomes active until the
  // returned cancel runs.
  std::function<std::function<void()>(std::function<void()> handler)> onSceneDidBecomeActive;
  // The backend's auth status; completes once, on the main loop.
  std::function<void(std::function<void(backend::AuthStatus)>)> getAuthStatus;
  // The main screen: no sidebar, a new conversation, the input focused.
  // Unset while there is no main screen.
  std::function<void()> startNewConversation;
  // Clears the session's recoverable status.
  std::function<void()> clearRecoverableAuthStatus;
  // Records an event to every analytics destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> logEvent;
  // The account-management page (a setting).
  std::string accountPageURL;
  runtime::MainLoop* loop = nullptr;

  // The backend and status of `session` (held weakly); the rest is the
  // caller's.
  // Fills the hooks still unset: activations from the app view model's
  // scene, and the main screen's steps from the chat view model in order
  // (no sidebar, the store's prepare-for-new-conversation request, a new
  // conversation, the input focused).
  void connectChat(const std::shared_ptr<chat::AppViewModel>& app, const chat::ChatViewModel& chat);

  static EmailVerificationServices fromSession(runtime::MainLoop& loop, std::weak_ptr<session::ZorbModel> session,
                                               std::function<void(const std::string&, const foundation::Json&)> logEvent,
                                               std::string accountPageURL);
};

ui::Node EmailVerificationView();

// "Please verify your <address> email to continue using Zorb."
std::string emailVerificationSentence(const std::optional<std::string>& email);

inline constexpr const char* kEmailVerificationRequired = "Email verification required";

}  // namespace zorb::conversation::reply
