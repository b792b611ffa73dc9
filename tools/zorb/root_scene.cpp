#include "tools/zorb/root_scene.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/shell/startup/scene_delegate.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The sign-in screen without the traffic banner (drawn by the sign-in screens).
constexpr const char* kRootWithoutBanner = R"({"dynamic_configs": {"traffic_banner_ios_config": {"banners": []}}})";

runtime::Task<Result<void>> drawRoot(runtime::MainLoop& loop, SceneRun scene) {
  const std::filesystem::path base = scene.home->temporary() / "root-scene";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  auto home = foundation::AppHome::open(base);
  if (!home) co_return home.error();
  auto defaults = foundation::UserDefaults::open(home->documents() / "settings.json");
  if (!defaults) co_return defaults.error();
  auto started = startAppRun(loop, *home, **defaults,
                             {.look = scene.looks.front(), .fonts = scene.fonts, .manualTime = true,
                              .flagValues = kRootWithoutBanner});
  if (!started) co_return started.error();
  std::unique_ptr<AppRun> run = std::move(*started);
  run->launch();
  root::ZorbApp& app = *run->app;
  auto shown = [&](const std::string& id) { return run->hands->findVisible(ui::byId(id)) != nullptr; };

  // A new user: the sign-in screen, once the notification prompt over it
  // is answered and its tagline typed out.
  auto signInShown = [&] {
    answerAppPrompts(*run);
    return run->hands->findVisible(ui::byText("Fathom the Cosmos")) != nullptr;
  };
  if (!co_await run->waitUntil(signInShown, 60s)) {
    co_return Error("zorb", "the sign-in screen did not come");
  }
  run->settle(2);
  if (auto drawn = drawInEveryLook(*run, scene, "root-sign-in"); !drawn) co_return drawn.error();

  // Continue with Google; the Google sheet answers with an account.
  googlesignin::FakeGoogleSignIn& google = app.googleSignIn();
  if (!co_await tapWhenShown(*run, ui::byId("login.google"), 10s)) co_return Error("zorb", "no Continue with Google");
  if (!co_await run->waitUntil([&] { return !google.attempts().empty(); }, 10s)) {
    co_return Error("zorb", "the Google sheet did not open");
  }
  google.finish(0, {.userID = "ann@example.com", .idToken = "ann@example.com", .description = "ann"});
  auto onMain = [&] {
    answerAppPrompts(*run);
    const auto credentials = app.session().credentials.value();
    return credentials && credentials->isAuthed() && shown("textField");
  };
  if (!co_await run->waitUntil(onMain, 60s)) co_return Error("zorb", "the main screen did not come");
  run->settle(2);
  if (auto drawn = drawInEveryLook(*run, scene, "root-main"); !drawn) co_return drawn.error();

  // The server now answers the session's check with an unconfirmed
  // address; the app checks it as it comes back to the front.
  run->localBackend->failNextCalls("GetAuthStatus", 1, rpc::Code::permissionDenied, "account:unconfirmed-email");
  app.scene().sceneWillResignActive();
  app.scene().sceneDidBecomeActive();
  if (!co_await run->waitUntil([&] { return shown("unconfirmedEmail"); }, 30s)) {
    co_return Error("zorb", "the recoverable-account screen did not come");
  }
  run->settle(1);
  if (auto drawn = drawInEveryLook(*run, scene, "root-recoverable"); !drawn) co_return drawn.error();
  run.reset();
  std::filesystem::remove_all(base, ec);
  co_return Result<void>();
}

}  // namespace

ScreenScene rootScene() {
  return {"root", {"root-sign-in", "root-main", "root-recoverable"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            if (run.backend) {
              return done(Error("usage", "the root screens run a development backend of their own; --backend "
                                         "cannot go with them"));
            }
            runtime::spawnDetached(loop, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) -> runtime::Task<void> {
              Result<void> drawn = co_await drawRoot(loop, std::move(run));
              done(std::move(drawn));
            }(loop, std::move(run), std::move(done)));
          }};
}

}  // namespace zorb::tools
