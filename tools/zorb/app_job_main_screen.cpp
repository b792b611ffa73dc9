#include "tools/zorb/app_job_parts.h"

#include <memory>

#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/scene_delegate.h"
#include "app/shell/view_model.h"
#include "app/ui/alert_presenter.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/runtime/task_handle.h"
#include "app/root/main_screen.h"

namespace zorb::tools {

void makeAppJobMainScreen(const std::shared_ptr<AppJob>& job, runtime::MainLoop& loop, const foundation::AppHome& home,
                          foundation::UserDefaults& defaults, shell::ViewModel& vm,
                          const std::shared_ptr<root::AppImageEngine>& imageEngine,
                          const std::function<void(std::string_view, telemetry::LogLevel)>& log,
                          const std::function<void(const std::string&, const foundation::Json&)>& event,
                          const std::function<std::optional<session::Credentials>()>& credentials,
                          const std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>& backendOf) {
  auto hooks = job->hooks;
  auto model = job->model;
  // The user manager, made with the main screen.
  auto makeUserManager = [&loop, &defaults, job, &vm, log, credentials, backendOf, model] {
    shell::UserManagerDependencies d;
    d.loop = &loop;
    d.store = &defaults;
    d.flags = &job->flags;
    d.backend = backendOf;
    d.credentials = credentials;
    std::weak_ptr<session::ZorbModel> weakModel = model;
    d.getUser = [weakModel]() -> runtime::Task<session::SessionOutcome<models::UserProfile>> {
      auto m = weakModel.lock();
      if (!m) co_return session::SessionError(Error("profile", "no session"));
      auto user = m->getUser();
      co_return co_await std::move(user);
    };
    d.featureFlagsUpdated = vm.featureFlagsUpdated;
    d.log = log;
    d.resetIdentity = [job] {
      job->crashReporter.clearUser();
      job->messaging.logout();
    };
    return shell::UserManager::create(std::move(d));
  };
  job->main = root::makeAppMainScreen({.loop = &loop,
                                 .session = model,
                                 .viewModel = &vm,
                                 .makeUserManager = makeUserManager,
                                 .log = log,
                                 .event = event,
                                 .checkGate = [hooks](const std::string& gate) { return hooks->checkGate(gate); },
                                 .flags = &job->flags,
                                 .useAnonymousFlagUser =
                                     [job, &vm] {
                                       featureflags::FeatureFlagUser user;
                                       user.locale = foundation::FormatLocale::current().localeId;
                                       job->flags.updateUser(user, [&vm](std::optional<std::string>) {
                                         vm.featureFlagsUpdated.send({});
                                         vm.didLoadFeatureFlags.send(true);
                                       });
                                     },
                                 .webHost = env("ZORB_WEB_HOST", "zorb.example"),
                                 .presentAlert = [job](std::string title, std::string message) {
                                   // The standard error alert: one "Ok".
                                   say("alert: " + title + ": " + message);
                                   if (job->alerts) job->alerts->presentErrorAlert(std::move(message));
                                 },
                                 .addWindow = [job](std::shared_ptr<ui::Window> window, double level) {
                                   if (job->scene) job->scene->windows().add(std::move(window), level);
                                 },
                                 .imageEngine = imageEngine});
  job->subscriptions.push_back(job->main->recorded.sink([job](const std::string& line) {
    job->activity();
    say("opened: " + line);
  }));
  makeAppJobLinks(job, loop, home, defaults, vm, log, event, credentials, backendOf);
}

std::shared_ptr<shell::MainScreen> appJobMainScreen(const AppJob& job) { return job.main; }

std::shared_ptr<shell::MainViewModel> appJobMainViewModel(const AppJob& job) { return job.main->mainViewModel(); }

}  // namespace zorb::tools
