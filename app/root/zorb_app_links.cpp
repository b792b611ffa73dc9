/*
 * Connects the app to what reaches it from outside: deep links, notifications, scene activation
 * and flag updates. It fills the link hooks, makes the deep-link manager, hands that to the
 * notifications manager, then sets up the sign-in screens' context and the alert presenter. The
 * session model and the main screen must be built first, since closures here copy their pointers.
 * The user manager is reached through the shared slot p.users, locked at each use, so these
 * closures neither keep it alive nor need it to exist yet.
 */
#include "app/root/zorb_app.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/root/zorb_app_parts.h"
#include "app/session/screens/app_shell_hooks.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/view_model.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/json_document.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/window.h"
#include "platform/usernotifications/user_notification_center.h"

namespace zorb::root {

void ZorbApp::buildLinks() {
  Parts& p = *parts_;
  runtime::MainLoop& loop = *options_.loop;
  const foundation::AppHome& home = *options_.home;
  const ZorbAppSettings& settings = options_.settings;
  shell::ViewModel& vm = *p.viewModel;
  auto hooks = p.hooks;
  auto model = p.model;
  shell::DeeplinkConfig links;
  links.webHost = settings.webHost;
  links.accountsHost = settings.accountsHost;
  links.voltaraRedirectURL = settings.voltaraRedirectURL;
  links.voltaraDevelopmentRedirectURL = settings.voltaraDevelopmentRedirectURL;
  // The app group's folder, shared with the share extension.
  const std::filesystem::path group = settings.appGroup.empty() ? home.root() / "AppGroup" : settings.appGroup;
  // With no app group set, this is AppGroup/shareExtensionTransfer under the home's root; received
  // files go to a different place, the Received folder in the app's documents.
  links.transferFolder = group / "shareExtensionTransfer";
  links.receivedFilesFolder = sharedFilesFolder(home);
  shell::DeeplinkHooks linkHooks;
  linkHooks.loop = &loop;
  linkHooks.log = p.log;
  linkHooks.event = p.event;
  linkHooks.dynamicConfig = [hooks](const std::string& name) { return hooks->dynamicConfig(name); };
  // The Google sign-in SDK the session signs in with takes its redirects.
  linkHooks.googleHandlesURL = [this](const std::string& url) {
    // A client given in the options wins over the one in the parts. With neither, the URL is
    // reported as not handled.
    std::shared_ptr<googlesignin::GoogleSignIn> google = options_.googleSignIn;
    if (!google) google = parts_->googleSignIn;
    return google && google->handleURL(url);
  };
  linkHooks.availableModelIDs = [slot = p.users]() -> std::optional<std::vector<std::string>> {
    auto users = slot->lock();
    // No user manager gives nullopt, which a caller can tell apart from the empty list of a
    // manager that has no models.
    if (!users) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& m : users->availableModels.value().models) ids.push_back(m.id);
    return ids;
  };
  linkHooks.selectModel = [slot = p.users](const std::string& id) {
    if (auto users = slot->lock()) users->set(chat::keys::selectedModelID, id);
  };
  linkHooks.lastConversationCompanionID = [slot = p.users]() -> std::optional<std::string> {
    auto users = slot->lock();
    auto last = users ? users->get(chat::keys::lastConversationAvatar) : std::nullopt;
    // Each test guards the next, and the value is read only when all pass: {"id": "a"} gives "a",
    // while {"id": 7}, a bare string or an empty object gives nullopt.
    if (!last || !last->is_object() || !last->contains("id") || !(*last)["id"].is_string()) return std::nullopt;
    return (*last)["id"].get<std::string>();
  };
  auto main = p.main;
  linkHooks.returnToMainScreen = [main] { main->showPage(appui::SidebarLayout::none, true); };
  linkHooks.finishSocialSignIn = [model](std::string code, std::string state) {
    // The lambda captures nothing and takes everything as parameters, because a coroutine keeps
    // its parameters in its own frame, while captures would die with this temporary lambda at the
    // end of the statement. The shared model in the frame keeps the session alive until the
    // sign-in finishes.
    runtime::spawnDetached(model->loop(), [](std::shared_ptr<session::ZorbModel> m, std::string code,
                                             std::string state) -> runtime::Task<void> {
      (void)co_await m->signIn().finishNativeVaneSignIn(code, state, std::nullopt);
    }(model, std::move(code), std::move(state)));
  };
  linkHooks.continueAccountLink = [model] {
    // Credentials are read when the link arrives, not when the hooks are built, so a person who
    // has signed in since goes straight to the pending link.
    auto current = model->credentials.value();
    if (current && current->isAuthed()) {
      model->openPendingAccountLink();
    } else {
      model->showLogin();
    }
  };
  linkHooks.imageFromBytes = [](const foundation::Data& bytes) -> std::shared_ptr<const models::PlatformImage> {
    auto image = ui::decodeImage(bytes);
    if (!image) return nullptr;
    return std::make_shared<appui::UIPlatformImage>(*image);
  };
  // Must come before the notifications manager, which gets this object as a raw pointer. Making
  // p.links again later would mean making the notifications manager again too.
  p.links = std::make_unique<shell::DeeplinkManager>(links, vm, linkHooks);
  shell::NotificationsDependencies n;
  n.loop = &loop;
  n.store = options_.defaults;
  n.center = p.center.get();
  n.messaging = &p.messaging;
  n.links = p.links.get();
  n.viewModel = &vm;
  n.credentials = p.credentials;
  n.backend = p.backend;
  n.log = p.log;
  n.event = p.event;
  p.notifications = std::make_shared<shell::NotificationsManager>(n);
  hooks->setNotifications([this] { return parts_->notifications.get(); });

  // The sign-in screens' context.
  p.onboarding = std::make_shared<session::screens::OnboardingContext>();
  p.onboarding->model = model;
  p.onboarding->notifications = std::make_shared<session::screens::NotificationsManager>(*p.center, options_.defaults);
  // Verify opens the accounts site; coming back to the app checks the
  // address again.
  p.onboarding->accountsHost = accountsSite();
  p.subscriptions.push_back(vm.sceneDidBecomeActive.sink(
      [onboarding = p.onboarding](const std::monostate&) { onboarding->sceneDidBecomeActive.send({}); }));
  // Each update of the remote flags reaches the sign-in screen, which reads
  // "allow_authless" again. Updates may come from any thread; the screen's
  // state is changed on the main loop only.
  p.subscriptions.push_back(vm.featureFlagsUpdated.sink([&loop, onboarding = p.onboarding](const std::monostate&) {
    if (loop.isCurrent()) {
      onboarding->featureFlagUpdates.send({});
    } else {
      // The closure shares ownership of the context, so the context still exists when the loop
      // gets to it.
      loop.async([onboarding] { onboarding->featureFlagUpdates.send({}); });
    }
  }));
  p.onboarding->currentProfile = [slot = p.users]() -> std::optional<models::UserProfile> {
    auto users = slot->lock();
    if (!users) return std::nullopt;
    return users->profile();
  };
  p.onboarding->dynamicConfig = [hooks](const std::string& name) {
    auto value = hooks->dynamicConfig(name);
    // An empty value for this one name becomes {"banners": []}, so its reader finds a list to
    // walk; any other empty value becomes a null Json.
    if (name == "traffic_banner_ios_config" && value.empty()) return foundation::Json{{"banners", foundation::Json::array()}};
    return value.empty() ? foundation::Json() : value;
  };
  // The window is looked up whenever the presenter asks, as it may come after this call; an
  // expired one, or one that is not a ui::Window, gives null.
  p.alerts = std::make_unique<appui::AlertPresenter>(
      loop, [&vm] { return std::dynamic_pointer_cast<ui::Window>(vm.window.lock()); });
}

}  // namespace zorb::root
