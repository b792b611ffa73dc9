#include "tools/zorb/whats_new_scene.h"

#include <chrono>
#include <cstdio>

#include "app/session/screens/atmospheric_renderer.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using namespace ui::nodes;

// The app opened a second time in the scene's home, as a person comes back
// to it: the announcement of the development flag values shows over the
// main screen, its picture read from the development web server.
runtime::Task<Result<void>> drawSheet(runtime::MainLoop& loop, const SceneRun& scene) {
  auto made = makeSceneHome(scene, "whats-new");
  if (!made) co_return made.error();
  SceneApp& home = **made;
  // A released version, which the development announcement is for.
  AppRunOptions options{.backend = scene.backend, .look = scene.looks.front(), .fonts = scene.fonts, .manualTime = true};
  options.shortVersion = "1.52";
  for (int open = 1; open <= 2; ++open) {
    home.run.reset();
    auto run = startAppRun(loop, *home.home, *home.defaults, options);
    if (!run) co_return run.error();
    home.run = std::move(*run);
    home.run->launch();
    auto signedIn = co_await signInAsAPersonWould(*home.run, /*say=*/false);
    if (!signedIn) co_return signedIn.error();
  }
  AppRun& run = *home.run;
  if (!co_await showsWithin(run, ui::byId("whatsNew.content"), 30s)) co_return Error("zorb", "the second open shows no what's-new sheet");
  co_return co_await drawLooks(run, scene, "whats-new");
}

Result<void> drawSky(runtime::MainLoop& loop, const SceneRun& run) {
  runtime::ThreadPool pool(2, loop);
  auto device = std::make_shared<metal::Device>(pool);
  session::screens::registerAtmosphericShaders(metal::FunctionLibrary::defaultLibrary());
  auto log = [](const std::string& line, foundation::LogLevel) { std::fprintf(stderr, "zorb: %s\n", line.c_str()); };
  for (std::size_t i = 0; i < run.looks.size(); ++i) {
    metal::MetalKitView view(loop, device);
    view.setDrawableSize(run.looks[i].size);
    auto renderer = session::screens::AtmosphericRenderer::create(view, loop.clock(), log);
    if (!renderer) return Error("zorb", "the atmospheric renderer could not be made");
    renderer->isDarkMode = run.looks[i].dark;
    renderer->startTime = loop.clock().now() - std::chrono::milliseconds(2500);
    renderer->drawInView(view);
    if (!renderer->lastCommandBuffer) return Error("zorb", "the atmospheric frame was not drawn");
    renderer->lastCommandBuffer->waitUntilCompleted();
    // The drawable the frame went to (the view keeps it until its next frame).
    ui::Image sky = ui::Image::fromPixels(view.currentDrawable()->pixels());
    ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
    app.setRoot(ImageNode(sky).resizable().ignoresSafeArea());
    app.advance(1);
    if (auto written = run.draw("atmospheric", i, app.window()); !written) return written;
  }
  return {};
}

runtime::Task<void> drawWhatsNewStates(runtime::MainLoop& loop, SceneRun run, SceneDone done) {
  if (run.wants("whats-new")) {
    if (auto drawn = co_await drawSheet(loop, run); !drawn) {
      co_return done(Error("zorb", "the whats-new scene failed: " + drawn.error().describe()));
    }
  }
  if (run.wants("atmospheric")) {
    if (auto drawn = drawSky(loop, run); !drawn) co_return done(drawn);
  }
  done(Result<void>());
}

}  // namespace

ScreenScene whatsNewScene() {
  return {"whats-new", {"whats-new", "atmospheric"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runtime::spawnDetached(loop, drawWhatsNewStates(loop, std::move(run), std::move(done)));
          }};
}

}  // namespace zorb::tools
