#include <chrono>
#include <memory>

#include "app/root/zorb_app.h"
#include "app/session/credentials.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/user_defaults.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/main_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The assembled app signed in as a person signs in; then for each look the
// three tabs tapped in turn, each page drawn once it has settled.
runtime::Task<Result<void>> drawPages(runtime::MainLoop& loop, std::shared_ptr<SceneRun> run) {
  // A home of the scene's own: the program's may hold an earlier session.
  auto made = makeSceneHome(*run, "main-pages");
  if (!made) co_return made.error();
  SceneApp& scene = **made;
  // The tabs are a signed-in person's: the Google sheet answers as one.
  auto google = std::make_shared<googlesignin::FakeGoogleSignIn>();
  auto started = startAppRun(loop, *scene.home, *scene.defaults,
                             {.backend = run->backend, .look = run->looks.front(), .fonts = run->fonts, .manualTime = true,
                              .googleSignIn = google});
  if (!started) co_return started.error();
  scene.run = std::move(*started);
  AppRun& app = *scene.run;
  app.launch();
  // The notification prompt may come first, over the sign-in screen.
  const bool atSignIn = co_await app.waitUntil(
      [&] {
        answerAppPrompts(app);
        ui::View* button = app.hands->find(ui::byId("login.google"));
        return button && app.hands->isHittable(*button);
      },
      60s);
  if (!atSignIn || !co_await tapWhenShown(app, ui::byId("login.google"), 5s)) {
    co_return Error("zorb", "no \"Continue with Google\" on screen");
  }
  if (!co_await app.waitUntil([&] { return !google->attempts().empty(); }, 10s)) co_return Error("zorb", "the Google sheet never opened");
  google->finish(google->attempts().size() - 1, {.userID = "ann@example.com", .idToken = "ann@example.com", .description = "ann@example.com"});
  const bool signedIn = co_await app.waitUntil(
      [&] {
        answerAppPrompts(app);
        const auto credentials = app.app->session().credentials.value();
        return credentials && credentials->isAuthed();
      },
      60s);
  if (!signedIn) co_return Error("zorb", "the Google sign-in never finished");
  const std::pair<const char*, const char*> pages[] = {{"main-chat", "Ask"}, {"main-lumora", "Lumora"}, {"main-companions", "Companions"}};
  for (std::size_t look = 0; look < run->looks.size(); ++look) {
    root::ZorbAppOptions sized;
    applyLook(run->looks[look], sized);
    app.app->setLook(sized.screen, sized.safeArea, sized.traits);
    app.settle(0.5);
    for (const auto& [state, tab] : pages) {
      if (!run->wants(state)) continue;
      answerAppPrompts(app);
      // The tab's button, which holds its title.
      ui::View* button = nullptr;
      const std::string title = tab;
      const bool shown = co_await app.waitUntil(
          [&] {
            answerAppPrompts(app);
            button = nullptr;
            for (ui::View* v : app.hands->findAll([](const ui::View& v) { return v.className() == "Button"; })) {
              if (app.hands->find(ui::byText(title), v) && app.hands->isHittable(*v)) button = v;
            }
            return button != nullptr;
          },
          10s);
      if (!shown) co_return Error("zorb", "the tab " + title + " is not there to tap");
      app.hands->tap(*button);
      (void)co_await app.waitUntil([] { return false; }, 1500ms);
      app.settle(1);
      if (auto drawn = run->draw(state, look, app.app->window()); !drawn) co_return drawn.error();
    }
  }
  co_return Result<void>();
}

}  // namespace

ScreenScene mainPagesScene() {
  return {"main-pages",
          {"main-chat", "main-lumora", "main-companions"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            runtime::spawnDetached(loop, [](runtime::MainLoop& l, std::shared_ptr<SceneRun> r, SceneDone d) -> runtime::Task<void> {
              d(co_await drawPages(l, r));
            }(loop, shared, std::move(done)));
          }};
}

}  // namespace zorb::tools
