#include "tools/zorb/sign_in_job.h"

#include <algorithm>
#include <cstdio>

#include "app/root/driver.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/sign_in_run.h"

namespace zorb::tools {

namespace {

// The development flag values without the sign-in screen's traffic banner.
constexpr const char* kSignInWithoutBanner = R"({"dynamic_configs": {"traffic_banner_ios_config": {"banners": []}}})";

AppRunOptions signInRunOptions(const SignInJobOptions& options, bool manualTime) {
  return {.fonts = options.fonts,
          .manualTime = manualTime,
          .accountsSite = true,
          .flagValues = options.trafficBanner ? "" : kSignInWithoutBanner};
}

// One flow of the screens: its address, the states it draws, and whether
// the sign-in screen shows the traffic banner.
struct ScreenFlow {
  const char* address;
  std::vector<std::string> states;
  bool trafficBanner = false;
};

// The second flow shows the traffic banner where the first shows the tagline.
const std::vector<ScreenFlow>& flows() {
  static const std::vector<ScreenFlow> kFlows = {
      {"ann@example.com",
       {"sign-in-start", "sign-in-tagline", "sign-in-other-options", "sign-in-busy-provider", "sign-in-signed-in"}},
      {"ann+mfa@example.com", {"sign-in-banner", "sign-in-mfa-devices", "sign-in-mfa-code", "sign-in-mfa-success"},
       true},
      {"ann+unconfirmed@example.com", {"sign-in-unconfirmed-email"}},
      {"ann+deleted@example.com", {"sign-in-deleted-account"}},
  };
  return kFlows;
}

// A first launch: the new user answers the app's notification prompt and
// leaves. The sign-in screen of the next launch then comes without it, from
// its start (with the prompt up, its tagline is typed behind it).
runtime::Task<Result<void>> answerFirstLaunch(runtime::MainLoop& loop, const foundation::AppHome& home,
                                              foundation::UserDefaults& defaults, AppRunOptions options) {
  auto started = startAppRun(loop, home, defaults, std::move(options));
  if (!started) co_return started.error();
  std::unique_ptr<AppRun> run = std::move(*started);
  run->launch();
  if (!co_await run->waitUntil([&] { return answerAppPrompts(*run); }, std::chrono::seconds(30))) {
    co_return Error("zorb", "the app did not ask about notifications");
  }
  co_return Result<void>();
}

// Runs the wanted flows one after another, each on an app of its own in a
// fresh home, drawing each wanted state in every look.
runtime::Task<Result<void>> drawFlows(runtime::MainLoop& loop, SceneRun run) {
  for (const ScreenFlow& flow : flows()) {
    if (std::none_of(flow.states.begin(), flow.states.end(), run.wants)) continue;
    auto made = makeSceneHome(run, "sign-in");
    if (!made) co_return made.error();
    SceneApp& scene = **made;
    SignInJobOptions options{.email = flow.address, .trafficBanner = flow.trafficBanner, .fonts = run.fonts};
    AppRunOptions runOptions = signInRunOptions(options, true);
    runOptions.look = run.looks.front();
    if (run.wants("sign-in-start")) {
      if (auto answered = co_await answerFirstLaunch(loop, *scene.home, *scene.defaults, runOptions); !answered) {
        co_return answered.error();
      }
    }
    auto app = startAppRun(loop, *scene.home, *scene.defaults, std::move(runOptions));
    if (!app) co_return app.error();
    scene.run = std::move(*app);
    AppRun& shown = *scene.run;
    shown.launch();
    // Each flow draws its own states only: the recoveries end on the main
    // screen too, and would draw "sign-in-signed-in" again over the first
    // flow's, at a moment that is not the fresh sign-in it shows.
    auto pictures = [&](const std::string& state) -> Result<void> {
      if (std::find(flow.states.begin(), flow.states.end(), state) == flow.states.end()) return {};
      return drawInEveryLook(shown, run, state);
    };
    const int status = co_await signInOnOnboarding(shown, options, pictures);
    made->reset();
    if (status != 0) co_return Error("zorb", std::string("the sign-in of ") + flow.address + " failed");
  }
  co_return Result<void>();
}

}  // namespace

void startSignInJob(JobStart start, const SignInCommand& command) {
  const SignInJobOptions options{.skip = command.skip, .email = command.email, .fonts = start.fonts};
  runAppJob(start, "sign-in", signInRunOptions(options, false), [options](AppRun& run) {
    run.launch();
    return signInOnOnboarding(run, options, nullptr);
  });
}

ScreenScene signInScene() {
  std::vector<std::string> states;
  for (const ScreenFlow& flow : flows()) states.insert(states.end(), flow.states.begin(), flow.states.end());
  return {"sign-in", states, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            if (run.backend) {
              return done(Error("usage", "the sign-in screens run a development backend and accounts site of "
                                         "their own; --backend cannot go with them"));
            }
            runtime::spawnDetached(loop, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) -> runtime::Task<void> {
              Result<void> drawn = co_await drawFlows(loop, std::move(run));
              done(std::move(drawn));
            }(loop, std::move(run), std::move(done)));
          }};
}

}  // namespace zorb::tools
