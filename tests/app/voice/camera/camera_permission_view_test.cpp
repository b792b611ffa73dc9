#include "app/voice/camera/camera_permission_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::voice {
namespace {

using permissions::Permission;
using permissions::PermissionStatus;

struct Look {
  const char* name;
  bool dark;
  ui::Size screen;
  bool tablet;
};
constexpr Look kLooks[] = {
    {"phone_light", false, {390, 844}, false},
    {"phone_dark", true, {390, 844}, false},
    {"tablet_light", false, {1024, 1366}, true},
    {"tablet_dark", true, {1024, 1366}, true},
};

ui::TestAppOptions lookOptions(const Look& look, const ui::TextMeasurer* fonts, runtime::MainLoop* loop) {
  ui::TraitCollection traits = look.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  return {.screen = look.screen, .traits = traits, .measurer = fonts, .loop = loop};
}

struct Rig {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  permissions::PermissionStore store;
  std::vector<std::string> events;
  int dismissed = 0;
  std::unique_ptr<CameraModel> model;

  explicit Rig(PermissionStatus status) {
    store.setStatus(Permission::camera, status);
    Camera::Services s;
    s.system = std::make_shared<camera::CameraSystem>(std::vector<camera::DevicePointer>{});
    s.permissions = &store;
    s.mainLoop = &loop;
    s.sessionQueue = &loop;
    s.videoQueue = &loop;
    s.workQueue = &loop;
    model = std::make_unique<CameraModel>(loop, s);
  }
  CameraPermissionViewServices services() {
    return {.logEvent =
                [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers) {
                  std::string line = name;
                  for (const auto& [k, v] : properties.value_or(telemetry::AnalyticsProperties{})) {
                    line += " " + k + "=" + (v ? telemetry::describeAnalyticsValue(*v) : "null");
                  }
                  EXPECT_EQ(trackers, telemetry::allTrackers());
                  events.push_back(line);
                },
            .dismiss = [this] { ++dismissed; }};
  }
};

TEST(CameraPermissionViewTest, EachFaceDrawsWithItsTexts) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    PermissionStatus status;
    const char* subtitle;
    const char* button;
  } cases[] = {
      {"undetermined", PermissionStatus::undetermined, "Zorb can see what's around you", "Allow Camera"},
      {"authorized", PermissionStatus::granted, "Zorb can see what's around you", "Allow Camera"},
      {"denied", PermissionStatus::denied, "Open settings to enable camera", "Open Settings"},
  };
  for (const auto& c : cases) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(c.name) + " " + look.name);
      Rig rig(c.status);
      ui::TestApp app(lookOptions(look, options.fonts, nullptr));
      app.setRoot(CameraPermissionView(*rig.model, rig.store, rig.services()));
      app.advance(1);
      ASSERT_NE(app.find(ui::byText("Share Camera with Zorb")), nullptr);
      ASSERT_NE(app.find(ui::byText(c.subtitle)), nullptr);
      ASSERT_NE(app.find(ui::byText(c.button)), nullptr);
      const ui::Rect icon = app.frameInWindow(*app.find(ui::byId("camera.permission.icon")));
      const ui::Rect title = app.frameInWindow(*app.find(ui::byId("camera.permission.title")));
      const ui::Rect subtitle = app.frameInWindow(*app.find(ui::byId("camera.permission.subtitle")));
      const ui::Rect button = app.frameInWindow(*app.find(ui::byId("camera.permission.button")));
      EXPECT_NEAR(icon.width(), 44, 0.5);
      EXPECT_NEAR(icon.height(), 44, 0.5);
      EXPECT_NEAR(icon.midX(), look.screen.width / 2, 1.0);
      // The spacers, plus the stack's default spacing of 8 on both sides.
      EXPECT_NEAR(title.minY() - icon.maxY(), 32 + 16, 1.0);
      EXPECT_NEAR(subtitle.minY() - title.maxY(), 5, 1.0);
      EXPECT_NEAR(button.minY() - subtitle.maxY(), 48 + 16, 1.0);
      EXPECT_NEAR(button.width(), look.screen.width - 64, 1.0);
      const auto wrote = ui::ViewRenderer::writePng(
          app.window(), dir / (std::string("camera_permission_") + c.name + "_" + look.name + ".png"), options);
      ASSERT_TRUE(wrote) << wrote.error().describe();
    }
  }
}

TEST(CameraPermissionViewTest, TapsAskOrOpenSettings) {
  struct Case {
    const char* name;
    PermissionStatus status;
    bool answer;
    std::vector<std::string> events;
    int dismissed, prompts, settings;
    const char* buttonAfter;
  } cases[] = {
      {"allowed at the prompt", PermissionStatus::undetermined, true,
       {"voice_mode_permission_request type=camera", "voice_mode_permission_grant_result result=always type=camera"}, 1, 1, 0,
       "Allow Camera"},
      {"refused at the prompt", PermissionStatus::undetermined, false,
       {"voice_mode_permission_request type=camera", "voice_mode_permission_grant_result result=denied type=camera"}, 0, 1, 0,
       "Open Settings"},
      {"already authorised", PermissionStatus::granted, false,
       {"voice_mode_permission_request type=camera", "voice_mode_permission_grant_result result=always type=camera"}, 1, 0, 0,
       "Allow Camera"},
      {"denied before", PermissionStatus::denied, true, {}, 0, 0, 1, "Open Settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.status);
    rig.store.setPromptAnswer(Permission::camera, c.answer);
    ui::TestApp app({.loop = &rig.loop});
    app.setRoot(CameraPermissionView(*rig.model, rig.store, rig.services()));
    app.advance(1);
    ASSERT_TRUE(app.tap(*app.find(ui::byId("camera.permission.button"))));
    rig.loop.runUntilIdle();
    app.advance(1);
    EXPECT_EQ(rig.events, c.events);
    EXPECT_EQ(rig.dismissed, c.dismissed);
    EXPECT_EQ(rig.store.promptCount(Permission::camera), c.prompts);
    EXPECT_EQ(rig.store.settingsOpenCount(), c.settings);
    EXPECT_NE(app.find(ui::byText(c.buttonAfter)), nullptr);
  }
}

TEST(ViewfinderViewTest, ImageFillsTheOfferedSpaceOrNothingShows) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  Rig rig(PermissionStatus::granted);
  const ui::Image frame = camera::FrameFeed::pattern(1280, 720).frame(7, camera::CaptureDevice(camera::CameraSystem::defaultDevices()[0]));
  for (const auto& look : kLooks) {
    for (bool withImage : {true, false}) {
      SCOPED_TRACE(std::string(look.name) + (withImage ? " image" : " empty"));
      ui::TestApp app(lookOptions(look, options.fonts, nullptr));
      std::optional<ui::Image> shown = withImage ? std::optional<ui::Image>(frame) : std::nullopt;
      app.setRoot(ViewfinderView(ui::Binding<std::optional<ui::Image>>::constant(shown))
                      .clipped()
                      .accessibilityIdentifier("camera.viewfinder"));
      app.advance(1);
      const ui::View* root = app.find(ui::byId("camera.viewfinder"));
      ASSERT_NE(root, nullptr);
      const ui::Rect area = app.frameInWindow(*root);
      EXPECT_GT(area.height(), look.screen.height - 100);  // the offered space, less the safe area
      const ui::View* image = app.find(ui::byId("camera.viewfinder.image"));
      if (!withImage) {
        EXPECT_EQ(image, nullptr);
        continue;
      }
      ASSERT_NE(image, nullptr);
      EXPECT_NEAR(app.frameInWindow(*image).width(), area.width(), 1.0);
      EXPECT_NEAR(app.frameInWindow(*image).height(), area.height(), 1.0);
      const auto wrote =
          ui::ViewRenderer::writePng(app.window(), dir / (std::string("camera_viewfinder_") + look.name + ".png"), options);
      ASSERT_TRUE(wrote) << wrote.error().describe();
    }
  }
}

}  // namespace
}  // namespace zorb::voice
