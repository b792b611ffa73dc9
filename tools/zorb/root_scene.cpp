#include "tools/zorb/root_scene.h"

#include <chrono>
#include <memory>

#include "app/session/screens/app_shell_hooks.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/root_view_controller.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/user_defaults.h"
#include "platform/keychain/keychain.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/usernotifications/user_notification_center.h"
#include "tools/zorb/root_scene_session.h"

namespace zorb::tools {

namespace {

constexpr auto kStep = std::chrono::milliseconds(60);

// One look's root controller over a session model of its own, brought to
// each state in turn.
struct RootRun {
  SceneRun run;
  SceneDone done;
  runtime::MainLoop* loop = nullptr;
  std::size_t look = 0;
  std::unique_ptr<runtime::ThreadPool> pool;
  std::unique_ptr<usernotifications::UserNotificationCenter> center;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<shell::ViewModel> viewModel;
  std::shared_ptr<session::ZorbModel> model;
  std::shared_ptr<session::screens::OnboardingContext> onboarding;
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<shell::RootViewController> root;
};

void drawLook(const std::shared_ptr<RootRun>& r);

// Shows `state` and draws it as `name` a moment later, then goes on.
void step(const std::shared_ptr<RootRun>& r, const std::string& name, std::function<void()> show,
          std::function<void()> next) {
  // Every state is reached (a later one builds on it); only wanted ones are drawn.
  show();
  r->loop->asyncAfter(kStep, [r, name, next] {
    r->app->advance(1);
    if (r->run.wants(name)) {
      if (auto written = r->run.draw(name, r->look, r->app->window()); !written) return r->done(written);
    }
    next();
  });
}

void drawLook(const std::shared_ptr<RootRun>& r) {
  if (r->look >= r->run.looks.size()) return r->done(Result<void>());
  const foundation::AppHome& home = *r->run.home;
  auto keychain = keychain::Keychain::open(home.temporary() / "root-scene" / std::to_string(r->look) / "keychain");
  auto defaults = foundation::UserDefaults::open(home.temporary() / "root-scene" / std::to_string(r->look) / "settings.json");
  if (!keychain || !defaults) return r->done(Error("zorb", "the root scene's stores did not open"));
  r->defaults = std::move(*defaults);
  r->viewModel = std::make_shared<shell::ViewModel>(std::nullopt, r->loop);
  auto model = makeRootSceneModel(r->loop, r->viewModel.get(), *keychain);
  if (!model) return r->done(model.error());
  r->model = *model;
  r->onboarding = std::make_shared<session::screens::OnboardingContext>();
  r->onboarding->model = r->model;
  r->onboarding->notifications = std::make_shared<session::screens::NotificationsManager>(*r->center, r->defaults.get());
  r->onboarding->dynamicConfig = [](const std::string& name) {
    return name == "traffic_banner_ios_config" ? foundation::Json{{"banners", foundation::Json::array()}}
                                               : foundation::Json();
  };
  shell::RootDependencies d;
  d.loop = r->loop;
  d.viewModel = r->viewModel.get();
  d.session = r->model;
  auto* store = r->defaults.get();
  auto* loop = r->loop;
  d.makeOnboarding = [r] { return std::make_shared<session::screens::OnboardingViewController>(r->onboarding); };
  d.makeMainScreen = [r, store, loop] {
    return makeRootSceneMainScreen(loop, r->model, r->viewModel.get(), store);
  };
  d.makeRecoverableOverlay = [r] {
    return std::make_shared<ui::HostingController>(session::screens::RecoverableAuthStatusView(r->onboarding));
  };
  r->app = std::make_unique<ui::TestApp>(testAppOptions(r->run.looks[r->look], *r->run.fonts));
  r->root = std::make_shared<shell::RootViewController>(d);
  r->app->setRoot(r->root);
  step(r, "root-sign-in", [r] { r->model->zorbState.send(session::ZorbState::login()); }, [r] {
    step(r, "root-main", [r] { r->model->zorbState.send(session::ZorbState::authed()); }, [r] {
      step(r, "root-recoverable",
           [r] { r->model->recoverableAuthStatus.send(session::RecoverableAuthStatus::unconfirmedEmail); }, [r] {
             r->root.reset();
             r->app.reset();
             r->model.reset();
             ++r->look;
             r->loop->async([r] { drawLook(r); });
           });
    });
  });
}

}  // namespace

ScreenScene rootScene() {
  return {"root", {"root-sign-in", "root-main", "root-recoverable"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto r = std::make_shared<RootRun>();
            r->run = std::move(run);
            r->done = std::move(done);
            r->loop = &loop;
            r->pool = std::make_unique<runtime::ThreadPool>(1, loop);
            r->center = std::make_unique<usernotifications::UserNotificationCenter>(*r->pool);
            drawLook(r);
          }};
}

}  // namespace zorb::tools
