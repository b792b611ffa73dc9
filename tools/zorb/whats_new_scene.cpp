#include "tools/zorb/scenes.h"

#include <chrono>
#include <cstdio>

#include "app/session/screens/atmospheric_renderer.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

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

}  // namespace

// The app opened a second time on the device, as a person comes back to
// it: the announcement of the development flag values (for a released
// version) shows over the main screen, its picture read from the
// development web server.
ScreenScene whatsNewScene() {
  return stepScene("whats-new", {.shortVersion = "1.52"},
                   {{openedBefore(1), awaitShown(ui::byId("whatsNew.content"), "the what's-new sheet"), draw("whats-new")}});
}

ScreenScene atmosphericScene() {
  return {"atmospheric", {"atmospheric"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            done(run.wants("atmospheric") ? drawSky(loop, run) : Result<void>());
          }};
}

}  // namespace zorb::tools
