#include "tools/zorb/root_scene.h"

#include <chrono>

#include "app/root/zorb_app.h"
#include "app/shell/startup/scene_delegate.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The sign-in screen without the traffic banner (drawn by the sign-in screens).
constexpr const char* kRootWithoutBanner = R"({"dynamic_configs": {"traffic_banner_ios_config": {"banners": []}}})";

runtime::Task<Result<void>> drawRoot(AppRun& run, const SceneRun& scene) {
  // A new user: the sign-in screen, once the notification prompt over it
  // is answered and its tagline typed out.
  if (!co_await showsWithin(run, ui::byText("Fathom the Cosmos"), 60s)) co_return Error("zorb", "the sign-in screen did not come");
  if (auto drawn = co_await drawLooks(run, scene, "root-sign-in"); !drawn) co_return drawn;

  // Continue with Google; the Google sheet answers with an account.
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (auto drawn = co_await drawLooks(run, scene, "root-main"); !drawn) co_return drawn;

  // The server now answers the session's check with an unconfirmed
  // address; the app checks it as it comes back to the front.
  run.localBackend->failNextCalls("GetAuthStatus", 1, rpc::Code::permissionDenied, "account:unconfirmed-email");
  run.app->scene().sceneWillResignActive();
  run.app->scene().sceneDidBecomeActive();
  if (!co_await showsWithin(run, ui::byId("unconfirmedEmail"), 30s)) {
    co_return Error("zorb", "the recoverable-account screen did not come");
  }
  co_return co_await drawLooks(run, scene, "root-recoverable");
}

}  // namespace

ScreenScene rootScene() {
  return {"root", {"root-sign-in", "root-main", "root-recoverable"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            if (run.backend) {
              return done(Error("usage", "the root screens run a development backend of their own; --backend "
                                         "cannot go with them"));
            }
            runAppScene(loop, std::move(run), std::move(done), "root", {.flagValues = kRootWithoutBanner}, drawRoot,
                        /*signIn=*/false);
          }};
}

}  // namespace zorb::tools
