#include "app/root/driver.h"

#include <optional>
#include <string>

#include "app/root/zorb_app.h"
#include "app/session/auth_status_text.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/scene_delegate.h"

namespace zorb::root {

namespace {

const char* stateName(session::ZorbState::Kind kind) {
  switch (kind) {
    case session::ZorbState::Kind::authed: return "authed";
    case session::ZorbState::Kind::authless: return "authless";
    case session::ZorbState::Kind::login: return "login";
  }
  return "login";
}

}  // namespace

SessionFacts sessionFacts(const ZorbApp& app) {
  const session::ZorbModel& model = app.session();
  SessionFacts facts;
  if (const auto state = model.zorbState.value()) facts.state = stateName(state->kind);
  if (const auto recovery = model.recoverableAuthStatus.value()) facts.recovery = std::string(session::describe(*recovery));
  if (const auto credentials = model.credentials.value()) {
    if (const auto* authed = credentials->authedCredentials()) {
      facts.signedIn = true;
      facts.signInMethod = authed->signInMethod;
    } else if (const auto* authless = credentials->authlessCredentials()) {
      facts.anonymousUserID = authless->anonUserID;
    }
  }
  return facts;
}

runtime::Task<bool> storedSessionChecked(ZorbApp& app) {
  session::ZorbModel& model = app.session();
  if (!model.readAuthedCredentials()) co_return false;
  co_await model.storedSessionChecked();
  co_return true;
}

void leaveAndReturn(ZorbApp& app) {
  app.scene().sceneWillResignActive();
  app.scene().sceneDidBecomeActive();
}

}  // namespace zorb::root
