#include "tools/zorb/scenes.h"

#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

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

ui::ViewQuery settingsList() { return ui::byId("settings.section:General"); }

SceneShot openSettings() {
  return {signInWithGoogle(kSettingsAccount), openSidebar(), tapShown(ui::byId("sidebar-settings"), "the sidebar's Settings"),
          awaitShown(settingsList(), "the settings")};
}

SceneShot with(SceneShot shot, std::initializer_list<SceneStep> more) {
  shot.insert(shot.end(), more);
  return shot;
}

// The list's row `row` pushes its page inside the sheet.
SceneShot openPage(const char* row) {
  return with(openSettings(), {tapTitled(row), awaitShown(settingsList(), "the settings", false)});
}

}  // namespace

ScreenScene settingsScene() {
  return stepScene(
      "settings", {.flagValues = kSettingsFlags},
      {
          with(openSettings(), {draw("settings-list")}),
          with(openPage("Kids Mode"), {draw("settings-kids-mode-off")}),
          // Kids mode on, then locked with a PIN made twice.
          with(openPage("Kids Mode"),
               {tapShown(ui::byId("settings.switch:Kids Mode"), "the Kids Mode switch"),
                tapShown(ui::byId("settings.switch:Lock Kids Mode"), "the Lock Kids Mode switch"),
                answerAlert("Create a PIN", "2468", "Next"), answerAlert("Create a PIN", "2468", "Set"),
                awaitShown(ui::byId("kids.changePIN"), "the Change PIN row"), draw("settings-kids-mode-locked")}),
          with(openPage("Customize Zorb"), {draw("settings-customize-zorb")}),
          with(openPage("Companions"), {draw("settings-companions")}),
          with(openPage("Share Links"), {draw("settings-shared-links-empty")}),
          with(openSettings(), {tapTitled("Data Controls"), awaitShown(ui::byText("Delete All Conversations"), "Data Controls"),
                                draw("settings-data-controls")}),
          // The debug sheet opens from the sidebar, under the settings, which
          // a person drags down to close.
          with(openSettings(), {dragSheetAway(settingsList(), "the settings sheet"),
                                tapShown(ui::byId("sidebar-debug"), "the sidebar's Debug button"),
                                awaitShown(ui::byText("Debug"), "the debug sheet"), draw("settings-debug-off"),
                                // The custom environment's file goes into the scene's own home.
                                tapShown(ui::byId("environment.custom"), "the Custom Environment switch"),
                                awaitShown(ui::byText("host"), "the environment's rows"),
                                draw("settings-debug-on")}),
      });
}

}  // namespace zorb::tools
