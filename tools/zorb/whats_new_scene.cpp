#include "tools/zorb/whats_new_scene.h"

#include <cstdio>

#include "app/markdown/markdown_view_wrapper.h"
#include "app/session/screens/atmospheric_renderer.h"
#include "app/session/screens/whats_new_config.h"
#include "app/session/screens/whats_new_content.h"
#include "app/session/screens/whats_new_sheet_view.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/flag_values.h"
#include "tools/zorb/scene_rendering.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;
using session::screens::WhatsNewContent;

// The announcement the development flag values carry, chosen as the app
// would on its second open, its picture read from the development web
// server, drawn in each look.
runtime::Task<Result<void>> drawSheet(runtime::MainLoop& loop, const SceneRun& run) {
  devbackend::DevWebServer web;
  devbackend::serveAnnouncementPictures(web);
  if (!web.start()) co_return Error("zorb", "the development web server did not start");
  const auto values = devbackend::developmentFlagValues(web.baseURL());
  const auto config = foundation::orderedJson(values["dynamic_configs"][session::screens::kWhatsNewConfigName]);
  auto sheets = session::screens::WhatsNewConfig::decodeSheets(
      config, [](int, std::string_view line) { std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data()); });
  const std::string appVersion = "1.52";
  auto chosen = session::screens::chooseWhatsNewSheet(sheets.value_or(std::vector<session::screens::WhatsNewSheet>{}),
                                                      appVersion, {}, 2);
  if (!chosen) co_return Error("zorb", "the development flags offer no announcement");
  runtime::ThreadPool pool(1, loop);
  WhatsNewContent content = co_await session::screens::loadWhatsNewContent(*chosen, pool);
  if (!content.image) co_return Error("zorb", "the announcement's picture was not loaded");

  session::screens::WhatsNewServices services;
  services.loop = &loop;
  services.markdown = *sceneMarkdown(loop)->views;
  services.appVersion = appVersion;
  for (std::size_t i = 0; i < run.looks.size(); ++i) {
    ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
    app.setRoot(session::screens::WhatsNewSheetView({content, std::nullopt}, services));
    app.advance(1);
    if (auto written = run.draw("whats-new", i, app.window()); !written) co_return written;
  }
  co_return Result<void>();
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
    if (auto drawn = co_await drawSheet(loop, run); !drawn) co_return done(drawn);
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
