#include "tools/zorb/settings_scene.h"

#include <chrono>
#include <string>
#include <utility>

#include "app/root/zorb_app.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The rows the settings list shows only under their flags (Customize Zorb,
// the voice section with Companions, the memory and export rows of Data
// Controls) and the sidebar's debug button for staff.
constexpr const char* kSettingsFlags = R"({
  "feature_gates": {"customize_zorb_enabled": true, "ios_avatars_enabled": true,
                    "ios_companion_notifications_enabled": true, "enable_memory_toggle": true,
                    "eu_controls_enabled": true, "ios_show_orda_debug_menu": true},
  "dynamic_configs": {"voice_mode_config": {"forceEnableVoiceMode": true}}
})";

// A staff account: the sidebar offers it the debug sheet.
constexpr const char* kSettingsAccount = "ann@zorb.ai";

// The pages the list's rows push inside the sheet, each drawn as its screen.
struct PushedPage {
  const char* row;
  const char* state;
};
constexpr PushedPage kPages[] = {
    {"Kids Mode", "settings-kids-mode-off"},
    {"Customize Zorb", "settings-customize-zorb"},
    {"Companions", "settings-companions"},
    {"Share Links", "settings-shared-links-empty"},
};


runtime::Task<bool> listShown(AppRun& run, bool shown = true) {
  return showsWithin(run, ui::byId("settings.section:General"), 10s, shown);
}

// Taps the list's row `page.row`, draws the page it pushes and goes back to
// the list with the page's Back button.
runtime::Task<Result<void>> drawPushedPage(AppRun& run, const SceneRun& scene, PushedPage page) {
  const std::string row = page.row;
  if (!co_await tapButtonTitled(run, row, 10s)) co_return Error("zorb", "the settings have no " + row + " row");
  if (!co_await listShown(run, false)) co_return Error("zorb", "the " + row + " page did not open");
  if (auto drawn = co_await drawLooks(run, scene, page.state); !drawn) co_return drawn;
  if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Back"), 10s)) co_return Error("zorb", "the " + row + " page has no Back button");
  if (!co_await listShown(run)) co_return Error("zorb", "Back on the " + row + " page did not show the list");
  co_return Result<void>();
}

runtime::Task<Result<void>> drawSettings(AppRun& run, const SceneRun& scene) {
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, kSettingsAccount, /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return opened.error();
  if (!co_await tapWhenShown(run, ui::byId("sidebar-settings"), 10s)) {
    co_return Error("zorb", "the sidebar has no Settings button");
  }
  if (!co_await listShown(run)) co_return Error("zorb", "the settings sheet did not open");
  if (auto drawn = co_await drawLooks(run, scene, "settings-list"); !drawn) co_return drawn;
  for (const PushedPage& page : kPages) {
    if (!scene.wants(page.state)) continue;
    if (auto drawn = co_await drawPushedPage(run, scene, page); !drawn) co_return drawn;
  }
  if (scene.wants("settings-data-controls")) {
    // Its Data Controls row pushes the page inside the sheet.
    if (!co_await tapButtonTitled(run, "Data Controls", 10s)) co_return Error("zorb", "the settings have no Data Controls row");
    if (!co_await showsWithin(run, ui::byText("Delete All Conversations"), 10s)) {
      co_return Error("zorb", "the Data Controls page did not open");
    }
    if (auto drawn = co_await drawLooks(run, scene, "settings-data-controls"); !drawn) co_return drawn;
  }
  if (!scene.wants("settings-debug-off")) co_return Result<void>();
  // The debug sheet opens from the sidebar, under the settings, which a
  // person drags down to close.
  ui::ViewController* settings = presentedController(run.app->window().rootViewController());
  if (!settings || !settings->interactiveDismiss()) co_return Error("zorb", "the settings sheet cannot be dragged away");
  if (!co_await showsWithin(run, ui::byText("Delete All Conversations"), 10s, false)) {
    co_return Error("zorb", "the settings sheet did not close");
  }
  if (!co_await tapWhenShown(run, ui::byId("sidebar-debug"), 10s)) co_return Error("zorb", "the sidebar has no Debug button");
  if (!co_await showsWithin(run, ui::byText("Debug"), 10s)) co_return Error("zorb", "the debug sheet did not open");
  co_return co_await drawLooks(run, scene, "settings-debug-off");
}

}  // namespace

ScreenScene settingsScene() {
  return {"settings",
          {"settings-list", "settings-kids-mode-off", "settings-customize-zorb", "settings-companions",
           "settings-shared-links-empty", "settings-data-controls", "settings-debug-off"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "settings", {.flagValues = kSettingsFlags}, drawSettings);
          }};
}

}  // namespace zorb::tools
