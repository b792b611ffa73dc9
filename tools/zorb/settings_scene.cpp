#include "tools/zorb/settings_scene.h"

#include <chrono>
#include <utility>

#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

runtime::Task<Result<void>> drawSettings(AppRun& run, const SceneRun& scene) {
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return opened.error();
  if (!co_await tapWhenShown(run, ui::byId("sidebar-settings"), 10s)) {
    co_return Error("zorb", "the sidebar has no Settings button");
  }
  if (!co_await showsWithin(run, ui::byId("settings.section:General"), 10s)) {
    co_return Error("zorb", "the settings sheet did not open");
  }
  if (auto drawn = co_await drawLooks(run, scene, "settings-list"); !drawn) co_return drawn;
  if (!scene.wants("settings-data-controls")) co_return Result<void>();
  // Its Data Controls row pushes the page inside the sheet.
  if (!co_await tapButtonTitled(run, "Data Controls", 10s)) co_return Error("zorb", "the settings have no Data Controls row");
  if (!co_await showsWithin(run, ui::byText("Delete All Conversations"), 10s)) {
    co_return Error("zorb", "the Data Controls page did not open");
  }
  co_return co_await drawLooks(run, scene, "settings-data-controls");
}

}  // namespace

ScreenScene settingsScene() {
  return {"settings", {"settings-list", "settings-data-controls"}, [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "settings", {}, drawSettings);
          }};
}

}  // namespace zorb::tools
