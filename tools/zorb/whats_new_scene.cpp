#include "tools/zorb/scenes.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

Result<void> drawSky(runtime::MainLoop& loop, const SceneRun& run) {
  std::vector<root::SkyLook> looks;
  for (const ScreenLook& look : run.looks) looks.push_back({look.size, look.dark});
  auto log = [](const std::string& line) { std::fprintf(stderr, "zorb: %s\n", line.c_str()); };
  return root::drawAtmosphericSkies(
      loop, looks,
      [&run](std::size_t i, const ui::Image& sky) -> Result<void> {
        ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
        app.setRoot(ImageNode(sky).resizable().ignoresSafeArea());
        app.advance(1);
        return run.draw("atmospheric", i, app.window());
      },
      log);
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
