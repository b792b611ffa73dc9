#include "app/root/zorb_app.h"

#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/markdown/content/reply_rendering.h"
#include "app/root/main_screen.h"
#include "app/root/main_screen_parts.h"
#include "app/root/zorb_app_parts.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/alert_presenter.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/locale_formatting.h"

namespace zorb::root {

void ZorbApp::buildMainScreen() {
  Parts& p = *parts_;
  runtime::MainLoop& loop = *options_.loop;
  shell::ViewModel& vm = shell::ViewModel::shared();
  auto model = p.model;
  // The user manager, made with the main screen.
  auto makeUserManager = [this, &loop, &vm, model] {
    Parts& p = *parts_;
    shell::UserManagerDependencies d;
    d.loop = &loop;
    d.store = options_.defaults;
    d.flags = &p.flags;
    d.backend = p.backend;
    d.credentials = p.credentials;
    std::weak_ptr<session::ZorbModel> weakModel = model;
    d.getUser = [weakModel]() -> runtime::Task<session::SessionOutcome<models::UserProfile>> {
      auto m = weakModel.lock();
      if (!m) co_return session::SessionError(Error("profile", "no session"));
      auto user = m->getUser();
      co_return co_await std::move(user);
    };
    d.featureFlagsUpdated = vm.featureFlagsUpdated;
    // The store's selected companion: whose relationship meter is read.
    d.selectedCompanionID = [this]() -> std::optional<std::string> {
      chat::ConversationsManager* store = conversations();
      return store ? store->list().selectedCompanionID().value() : std::nullopt;
    };
    d.log = p.log;
    d.resetIdentity = [this] {
      parts_->crashReporter.clearUser();
      parts_->messaging.logout();
    };
    return shell::UserManager::create(std::move(d));
  };
  auto hooks = p.hooks;
  AppMainScreen main = makeAppMainScreen(
      {.loop = &loop,
       .session = model,
       .viewModel = &vm,
       .makeUserManager = makeUserManager,
       .log = p.log,
       .event = p.event,
       .checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); },
       .flags = &p.flags,
       .useAnonymousFlagUser =
           [this, &vm] {
             featureflags::FeatureFlagUser user;
             user.locale = foundation::FormatLocale::current().localeId;
             parts_->flags.updateUser(user, [&vm](std::optional<std::string>) {
               vm.featureFlagsUpdated.send({});
               vm.didLoadFeatureFlags.send(true);
             });
           },
       .shortVersion = options_.settings.shortVersion,
       .build = options_.settings.build,
       .webHost = options_.settings.webHost,
       .presentAlert =
           [this](std::string title, std::string message) {
             // The standard error alert: one "Ok".
             alerts.send({title, message});
             if (parts_->alerts) parts_->alerts->presentErrorAlert(std::move(message));
           },
       .addWindow =
           [this](std::shared_ptr<ui::Window> window, double level) {
             if (parts_->scene) parts_->scene->windows().add(std::move(window), level);
           },
       .imageEngine = p.imageEngine,
       .audio = options_.audio,
       .cameras = options_.cameras,
       .cameraFeed = options_.cameraFeed,
       .caches = options_.home->caches(),
       .markdown = p.rendering->services(),
       .renderQueue = &p.rendering->renderQueue(),
       .openLink =
           [this](const std::string& url) {
             if (parts_->links) parts_->links->handleURL(url, false);
           }});
  p.main = main.controller;
  p.chat = main.chat;
}

}  // namespace zorb::root
