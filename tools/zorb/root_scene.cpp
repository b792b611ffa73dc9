#include "tools/zorb/scenes.h"

#include "app/root/driver.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

// The sign-in screen without the traffic banner (drawn by the sign-in screens).
constexpr const char* kRootWithoutBanner = R"({"dynamic_configs": {"traffic_banner_ios_config": {"banners": []}}})";

// The app comes back to the front, as it checks its session then.
SceneStep comeBackToTheApp() {
  return actNow([](AppRun& run, const SceneRun&) {
    root::leaveAndComeBack(*run.app);
    return Result<void>();
  });
}

}  // namespace

// A new user: once the sign-in screen shows (the sign-in scene draws it as
// sign-in-tagline), signed in with Google (the Google
// sheet answers with an account); then the server answers the session's
// check with an unconfirmed address.
ScreenScene rootScene() {
  ScreenScene steps = stepScene(
      "root", {.flagValues = kRootWithoutBanner},
      {{awaitShown(ui::byText("Fathom the Cosmos"), "the sign-in screen"), signInWithGoogle("ann@example.com"), draw("root-main"),
        faultNextCalls("GetAuthStatus", "status:7:account:unconfirmed-email"), comeBackToTheApp(),
        awaitShown(ui::byId("unconfirmedEmail"), "the recoverable-account screen"), draw("root-recoverable")}},
      {.signIn = false});
  return {steps.name, steps.states, [run = steps.run](runtime::MainLoop& loop, SceneRun scene, SceneDone done) {
            if (scene.backend) {
              return done(Error("usage", "the root screens run a development backend of their own; --backend "
                                         "cannot go with them"));
            }
            run(loop, std::move(scene), std::move(done));
          }};
}

}  // namespace zorb::tools
