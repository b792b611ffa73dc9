#include "tools/zorb/whats_new_scene.h"

#include <cstdio>

#include "app/markdown/markdown_view_services.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "app/session/screens/atmospheric_renderer.h"
#include "app/session/screens/whats_new_sheet_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;
using session::screens::WhatsNewContent;

// A banner picture: a diagonal blend from blue to orange.
ui::Image announcementPicture() {
  ui::PixelBuffer pixels(640, 320);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const double t = (static_cast<double>(x) / pixels.width + static_cast<double>(y) / pixels.height) / 2;
      std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4];
      p[0] = static_cast<std::uint8_t>(40 + 200 * t);
      p[1] = static_cast<std::uint8_t>(110 + 40 * t);
      p[2] = static_cast<std::uint8_t>(230 - 150 * t);
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(std::move(pixels), 2);
}

Result<void> drawSheet(runtime::MainLoop& loop, const SceneRun& run) {
  markdown::OldContentLoaderThreads threads(loop);
  session::screens::WhatsNewServices services;
  services.loop = &loop;
  services.markdown =
      markdown::makeMarkdownViewServices([](std::string_view) { return false; }, threads.queues(), loop.clock(), {});
  services.appVersion = "1.52";
  WhatsNewContent content{"voice-mode", "1.0", "9.0", "New in $(CURRENT_APP_VERSION)",
                          "Talk to Zorb hands-free. **Voice mode** now reads your answers aloud and keeps listening "
                          "while you walk.\n\n- Pick a voice in Settings\n- Tap the waveform to start",
                          announcementPicture(), "Try voice", "orda-zorb://voice"};
  for (std::size_t i = 0; i < run.looks.size(); ++i) {
    ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
    app.setRoot(session::screens::WhatsNewSheetView({content, std::nullopt}, services));
    app.advance(1);
    if (auto written = run.draw("whats-new", i, app.window()); !written) return written;
  }
  return {};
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

}  // namespace

ScreenScene whatsNewScene() {
  return {"whats-new", {"whats-new", "atmospheric"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            if (run.wants("whats-new")) {
              if (auto drawn = drawSheet(loop, run); !drawn) return done(drawn);
            }
            if (run.wants("atmospheric")) {
              if (auto drawn = drawSky(loop, run); !drawn) return done(drawn);
            }
            done(Result<void>());
          }};
}

}  // namespace zorb::tools
