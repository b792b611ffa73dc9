#include "app/root/driver.h"

#include <utility>
#include <variant>

#include "api/backend/zorb_backend.h"
#include "app/root/image_engine.h"
#include "app/session/zorb_model.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/startup/app_intents.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "platform/rpc/rpc_error.h"

namespace zorb::root {

void leaveAndComeBack(ZorbApp& app) {
  app.scene().sceneWillResignActive();
  app.scene().sceneDidBecomeActive();
}

void openLink(ZorbApp& app, const std::string& url) { app.scene().openURLContexts({{url}}); }

void tapNotification(ZorbApp& app, const foundation::Json& userInfo) {
  app.notifications().didReceiveNotificationResponse(userInfo);
}

photos::PhotoLibrary& devicePhotoLibrary(ZorbApp& app) { return app.imageEngine().photoLibrary(); }

ShownSession shownSession(const ZorbApp& app) {
  const session::ZorbModel& model = app.session();
  const auto state = model.zorbState.value();
  const auto credentials = model.credentials.value();
  ShownSession shown{.setupFailure = model.authlessFailure.value()};
  shown.signInScreen = state && state->kind == session::ZorbState::Kind::login;
  shown.mainScreen = state && !shown.signInScreen;
  if (const auto* signedIn = credentials ? credentials->authedCredentials() : nullptr) {
    shown.signedIn = true;
    shown.signInMethod = signedIn->signInMethod.value_or("");
  } else if (const auto* anonymous = credentials ? credentials->authlessCredentials() : nullptr) {
    shown.anonymousAccount = anonymous->anonUserID;
  }
  return shown;
}

runtime::Task<void> storedSessionChecked(ZorbApp& app) { return app.session().storedSessionChecked(); }

void forgetSetupFailure(ZorbApp& app) {
  if (app.session().authlessFailure.value()) app.session().authlessFailure.send(std::nullopt);
}

runtime::Task<bool> serverHasNoConversation(ZorbApp& app, std::string conversationID) {
  auto asked = co_await app.session().backend()->conversations().getConversation(std::move(conversationID));
  const auto* rpcError = asked ? nullptr : std::get_if<rpc::RpcError>(&asked.error());
  co_return rpcError && rpcError->code == rpc::Code::notFound;
}

bool isVoiceModeIntent(const std::string& name) { return shell::isVoiceModeIntent(name); }

runtime::Task<Result<IntentEnd>> runIntent(
    ZorbApp& app, std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer) {
  auto result = co_await app.performIntent(std::move(name), std::move(answer));
  if (!result) co_return result.error();
  co_return IntentEnd{.dialog = std::move(result->dialog), .error = std::move(result->error)};
}

}  // namespace zorb::root
