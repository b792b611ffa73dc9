// ageVerificationModifier: turns the session model's age-verification
// requests into the birth-year sheet and the error alert over `content`.
// The rules are AgeVerificationPresenter's; this only shows what it asks
// for: the year wheel in a half-height sheet (a year entered goes to the
// presenter; closing the sheet ends the pending wait unverified) and the
// alert titled with the request's error title (else "Verification failed")
// whose "Ok" may sign the user out.
//
// Declarative node; built and run on the main loop.
//
//   Node screen = ageVerificationModifier(chat, services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/session/show_age_verification_options.h"
#include "app/shell/managers/age_verification_presenter.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell {

struct AgeVerificationModifierServices {
  std::shared_ptr<chat::UserManager> users;
  // The session model's requests (none clears the one being served).
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>* requests = nullptr;
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // Signs out and shows sign-in.
  std::function<void()> signOut;
};

ui::Node ageVerificationModifier(ui::Node content, std::shared_ptr<const AgeVerificationModifierServices> services);

}  // namespace zorb::shell
