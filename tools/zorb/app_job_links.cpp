#include "tools/zorb/app_job_parts.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/zorb_model.h"
#include "app/shell/managers/deeplink_manager.h"
#include "app/shell/managers/notifications_manager.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/main_screen.h"
#include "app/shell/view_model.h"
#include "app/ui/alert_presenter.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"
#include "platform/usernotifications/user_notification_center.h"

namespace zorb::tools {

void makeAppJobLinks(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                     foundation::UserDefaults& defaults, shell::ViewModel& vm,
                     const std::function<void(std::string_view, telemetry::LogLevel)>& log,
                     const std::function<void(const std::string&, const foundation::Json&)>& event,
                     const std::function<std::optional<session::Credentials>()>& credentials,
                     const std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>& backendOf) {
  auto hooks = job->hooks;
  auto model = job->model;
  // Links and notifications.
  shell::DeeplinkConfig links;
  links.webHost = env("ZORB_WEB_HOST", "zorb.example");
  links.accountsHost = env("ZORB_ACCOUNTS_HOST", "accounts.zorb.example");
  links.voltaraRedirectURL = envOptional("ZORB_VOLTARA_REDIRECT_URL");
  links.voltaraDevelopmentRedirectURL = envOptional("ZORB_VOLTARA_DEVELOPMENT_REDIRECT_URL");
  // The app group's folder, shared with the share extension.
  const std::filesystem::path group = envOptional("ZORB_APP_GROUP").value_or((home.root() / "AppGroup").string());
  links.transferFolder = group / "shareExtensionTransfer";
  links.receivedFilesFolder = home.documents() / "Received";
  shell::DeeplinkHooks linkHooks;
  linkHooks.loop = &loop;
  linkHooks.log = log;
  linkHooks.event = event;
  linkHooks.dynamicConfig = [hooks](const std::string& name) { return hooks->dynamicConfig(name); };
  linkHooks.availableModelIDs = []() -> std::optional<std::vector<std::string>> {
    auto users = shell::UserManager::shared();
    if (!users) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& m : users->availableModels.value().models) ids.push_back(m.id);
    return ids;
  };
  linkHooks.selectModel = [](const std::string& id) {
    if (auto users = shell::UserManager::shared()) users->set(shell::settings::selectedModelID, id);
  };
  linkHooks.lastConversationCompanionID = []() -> std::optional<std::string> {
    auto users = shell::UserManager::shared();
    auto last = users ? users->get(shell::settings::lastConversationAvatar) : std::nullopt;
    if (!last || !last->is_object() || !last->contains("id") || !(*last)["id"].is_string()) return std::nullopt;
    return (*last)["id"].get<std::string>();
  };
  linkHooks.returnToMainScreen = [job] { appJobMainScreen(*job)->showPage(appui::SidebarLayout::none, true); };
  linkHooks.finishSocialSignIn = [model](std::string code, std::string state) {
    runtime::spawnDetached(model->loop(), [](std::shared_ptr<session::ZorbModel> m, std::string code,
                                             std::string state) -> runtime::Task<void> {
      (void)co_await m->finishNativeVaneSignIn(code, state, std::nullopt);
    }(model, std::move(code), std::move(state)));
  };
  linkHooks.continueAccountLink = [model] {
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
  job->links = std::make_unique<shell::DeeplinkManager>(links, vm, linkHooks);
  shell::NotificationsDependencies n;
  n.loop = &loop;
  n.store = &defaults;
  n.center = job->center.get();
  n.messaging = &job->messaging;
  n.links = job->links.get();
  n.viewModel = &vm;
  n.credentials = credentials;
  n.backend = backendOf;
  n.log = log;
  n.event = event;
  job->notifications = std::make_shared<shell::NotificationsManager>(n);
  hooks->notifications = [job] { return job->notifications.get(); };

  // The sign-in screens' context.
  job->onboarding = std::make_shared<session::screens::OnboardingContext>();
  job->onboarding->model = model;
  job->onboarding->notifications = std::make_shared<session::screens::NotificationsManager>(*job->center, &defaults);
  job->onboarding->dynamicConfig = [hooks](const std::string& name) {
    auto value = hooks->dynamicConfig(name);
    if (name == "traffic_banner_ios_config" && value.empty()) return foundation::Json{{"banners", foundation::Json::array()}};
    return value.empty() ? foundation::Json() : value;
  };
  job->alerts = std::make_unique<appui::AlertPresenter>(
      loop, [&vm] { return std::dynamic_pointer_cast<ui::Window>(vm.window.lock()); });
}

}  // namespace zorb::tools
