#include "tools/zorb/root_scene_session.h"

#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "app/root/main_screen.h"

namespace zorb::tools {

Result<std::shared_ptr<session::ZorbModel>> makeRootSceneModel(runtime::MainLoop* loop, shell::ViewModel* viewModel,
                                                               std::shared_ptr<keychain::Keychain> keychain) {
  auto hooks = std::make_shared<shell::AppHooks>(nullptr, viewModel, nullptr);
  session::ZorbModelConfig config;
  config.loop = loop;
  // The screens draw without a server: the backend is never called.
  config.makeBackend = [hooks]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    return std::make_shared<backend::ZorbBackend>(backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = "9"},
                                                  std::make_shared<shell::AppBackendContext>(hooks));
  };
  config.keychain = std::move(keychain);
  config.host = std::make_shared<shell::AppSessionHost>(hooks);
  config.appleSignIn = std::make_shared<authservices::FakeAuthorizationService>();
  config.webAuthentication = std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  config.googleSignIn = std::make_shared<googlesignin::FakeGoogleSignIn>();
  return session::ZorbModel::create(std::move(config));
}

std::shared_ptr<shell::MainScreen> makeRootSceneMainScreen(runtime::MainLoop* loop,
                                                           std::shared_ptr<session::ZorbModel> model,
                                                           shell::ViewModel* viewModel,
                                                           foundation::UserDefaults* store) {
  return root::makeAppMainScreen({.loop = loop,
                            .session = std::move(model),
                            .viewModel = viewModel,
                            .makeUserManager =
                                [store, loop] {
                                  shell::UserManagerDependencies u;
                                  u.loop = loop;
                                  u.store = store;
                                  return shell::UserManager::create(std::move(u));
                                },
                            .webHost = "zorb.example"})
      .controller;
}

}  // namespace zorb::tools
