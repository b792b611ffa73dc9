// The voice-mode screen over its camera canvas drawn to PNG files under
// the build folder in each state, light and dark, phone and tablet, with
// the frames that matter checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/voice/camera/camera_model.h"
#include "app/voice/screen/voice_canvas_view.h"
#include "app/voice/screen/voice_content_view.h"
#include "platform/camera/capture_device.h"
#include "platform/permissions/permission_store.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::VoiceScreenRig;

// Crosses a table of scenes with a table of looks and, for each pair, builds a fresh rig, shows
// the camera canvas under the content view, checks a few frames and writes one PNG. A scene is
// three optional steps that push values into the rig's subjects. The first runs before the root is
// set, the others at fixed points on the app's clock, so their order decides what is on screen
// when it is measured. The camera model, the app and the rig share one loop, which is what lets
// advancing the app stand in for real time.
struct Look {
  const char* name;
  bool dark;
  ui::Size screen;
  bool tablet;
};
// The name ends up in the PNG file name, so two looks with the same name would overwrite each
// other's pictures.
constexpr Look kLooks[] = {
    {"phone_light", false, {390, 844}, false},
    {"phone_dark", true, {390, 844}, false},
    {"tablet_light", false, {1024, 1366}, true},
    {"tablet_dark", true, {1024, 1366}, true},
};

// A step left empty is skipped by the test. messagesEmpty is handed straight to the content view,
// so it has to agree with the scene: those that send text messages set it to false.
struct Scene {
  const char* name;
  bool messagesEmpty;
  std::function<void(VoiceScreenRig&)> before;  // before the screen shows
  std::function<void(VoiceScreenRig&)> during;  // once it is on screen
  std::function<void(VoiceScreenRig&)> last;    // 2 s later, just before drawing
};

const std::vector<models::VoicePreset>& presets() {
  static const std::vector<models::VoicePreset> list{
      {"sparkles", std::nullopt, "Surprise me", "Tell me something surprising"},
      {"book", std::nullopt, "Tell a story", "Tell me a short story"},
      {"globe", std::nullopt, "Practise a language", "Help me practise Spanish"},
  };
  return list;
}

std::vector<Scene> scenes() {
  // The scenes capture this helper by value because their functions run after scenes() has
  // returned, when a reference to the local would dangle.
  auto say = [](VoiceScreenRig& rig, const char* text) { rig.voice->textMessages().sendTextMessage(text); };
  return {
      {"connecting", false, {}, {}},
      {"ready", true, {}, [](VoiceScreenRig& rig) { rig.voice->status().isConnected().send(true); }},
      {"presets", true,
       [](VoiceScreenRig& rig) {
         rig.gates.insert("voice_mode_suggestions_enabled");
         rig.gates.insert("ios_show_avatar_presets_voice_mode");
         // The gates, presets and companion list are set in the before step, so they are already
         // there when the views are first built.
         rig.presets = presets();
         rig.visible = std::vector<VoiceCompanionCharacter>{{"ara", "Ara", "ara", false}};
       },
       [](VoiceScreenRig& rig) { rig.voice->status().isConnected().send(true); }},
      {"busy", false, {}, [](VoiceScreenRig& rig) { rig.voice->status().serversAtCapacitySubject().send(true); }},
      {"rate_limited", false, {}, [](VoiceScreenRig& rig) { rig.voice->status().rateLimitedSubject().send(true); }},
      {"poor_connection", true, {},
       [](VoiceScreenRig& rig) {
         rig.voice->status().isConnected().send(true);
         rig.voice->status().isPoorConnection().send(true);
       }},
      {"camera_bubble", false,
       [](VoiceScreenRig& rig) {
         rig.gates.insert("ios_camera_ui_improvements_enabled");
         rig.env->shared.voiceControlsButtonsSize.send(ui::Size{260, 52});
       },
       [say](VoiceScreenRig& rig) {
         rig.voice->status().isConnected().send(true);
         rig.voice->switches().enableCamera().send(true);
         say(rig, "What kind of plant is this?");
       }},
      {"object_box", false,
       [](VoiceScreenRig& rig) { rig.gates.insert("ios_camera_ui_improvements_enabled"); },
       [say](VoiceScreenRig& rig) {
         rig.voice->status().isConnected().send(true);
         rig.voice->switches().enableCamera().send(true);
         rig.voice->switches().objectHighlightingEnabled().send(true);
         say(rig, "Where are my keys?");
       },
       [](VoiceScreenRig& rig) { rig.voice->status().drawBoundingBox().send({0.3, 0.35, 0.35, 0.2}); }},
      {"companion_camera", false,
       [](VoiceScreenRig& rig) {
         rig.companionID = "ara";
         rig.companionsPage.send(true);
         rig.characterPresented.send(true);
       },
       [say](VoiceScreenRig& rig) {
         rig.voice->status().isConnected().send(true);
         rig.voice->switches().enableCamera().send(true);
         say(rig, "Hi Ara");
         say(rig, "Can you see me?");
       }},
  };
}

TEST(VoiceScreenRenderTest, EveryStateDrawsWithItsFramesInPlace) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  // options.fonts is a raw pointer into fonts, so fonts must outlive the loops. If no measurer
  // could be created the options keep their default, and the app below is given that same value,
  // so layout and drawing agree on the fonts.
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& scene : scenes()) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(scene.name) + " " + look.name);
      VoiceScreenRig rig;
      permissions::PermissionStore store;
      // Camera permission is granted before the canvas exists, so no scene depends on a permission
      // question being answered.
      store.setStatus(permissions::Permission::camera, permissions::PermissionStatus::granted);
      // The canvas calls this factory when it wants a camera model. It captures rig and store by
      // reference, so both are declared before the app and outlive it.
      auto make = [&rig, &store] {
        Camera::Services s;
        std::vector<camera::DevicePointer> devices;
        for (const auto& d : camera::CameraSystem::defaultDevices()) devices.push_back(std::make_shared<camera::CaptureDevice>(d));
        s.system = std::make_shared<camera::CameraSystem>(devices);
        s.permissions = &store;
        // The main loop and the three camera queues are all the rig's loop, the one the app is
        // given too. Camera work therefore runs in a fixed order on one thread instead of racing
        // the checks.
        s.mainLoop = &rig.loop;
        s.sessionQueue = &rig.loop;
        s.videoQueue = &rig.loop;
        s.workQueue = &rig.loop;
        return std::make_unique<CameraModel>(rig.loop, s);
      };
      // The bar is as wide as the screen and 140 high. The same 140 is subtracted in bottom
      // further down, so the two must change together.
      rig.toolbarSize.send(ui::Size{look.screen.width, 140});
      if (scene.before) scene.before(rig);
      ui::TraitCollection traits = look.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      ui::TestApp app({.screen = look.screen, .traits = traits, .measurer = options.fonts, .loop = &rig.loop});
      app.setRoot(ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(),
                          VoiceCanvasView(rig.env, make, store), VoiceContentView(scene.messagesEmpty, rig.env)}));
      app.advance(0.2);
      if (scene.during) scene.during(rig);
      // The camera feeds frames while it runs.
      if (rig.env->shared.cameraModel && rig.voice->switches().enableCamera().value())
        rig.env->shared.cameraModel->setCameraRunning(true);
      // Two seconds let the changes of the during step settle before the last step. That step gets
      // 0.6 s more, so what it sends, such as the bounding box, is measured and drawn soon after
      // it arrives.
      app.advance(2);
      if (scene.last) scene.last(rig);
      app.advance(0.6);

      // As a std::string the name is compared by its text below; comparing the const char* with a
      // literal would compare addresses.
      const std::string name = scene.name;
      // The line the expected frames are measured from: 844 - 34 - 140 = 670 on the phone and 1366
      // - 34 - 140 = 1192 on the tablet.
      const double bottom = look.screen.height - 34 - 140;
      if (name == "presets") {
        // The row sits on the bar, as tall as its chips.
        const ui::Rect row = app.frameInWindow(*app.find(ui::byId("voicePresets")));
        EXPECT_NEAR(row.maxY(), bottom - 8, 1);
        EXPECT_LT(row.height(), 120);
      }
      if (name == "busy") {
        ASSERT_NE(app.find(ui::byId("voiceStatus.tryAgain")), nullptr);
        // The status ends 16 above the bar, at 654 on the phone and 1176 on the tablet.
        EXPECT_NEAR(app.frameInWindow(*app.find(ui::byId("voice.status"))).maxY(), bottom - 16, 1);
      }
      if (name == "camera_bubble") {
        const ui::Rect flip = app.frameInWindow(*app.find(ui::byId("voice.flipCamera")));
        EXPECT_NEAR(flip.width(), kCameraFlipButtonLength, 0.5);
        EXPECT_NEAR(flip.maxY(), bottom - 4, 1);
        // The 260 is the width of the controls that the scene published as
        // voiceControlsButtonsSize. The button starts 2 inside their centred left edge: (390 -
        // 260) / 2 + 2 = 67 on the phone, 384 on the tablet.
        EXPECT_NEAR(flip.minX(), (look.screen.width - 260) / 2 + 2, 1);
      }
      if (name == "object_box") {
        const ui::Rect box = app.frameInWindow(*app.find(ui::byId("detectedObject.box")));
        // The third number of the box sent by the scene is a share of the screen width: 0.35 * 390
        // = 136.5 on the phone and 358.4 on the tablet.
        EXPECT_NEAR(box.width(), 0.35 * look.screen.width, 1);
      }
      if (name == "companion_camera") {
        const ui::Rect preview = app.frameInWindow(*app.find(ui::byId("voiceCanvas.smallPreview")));
        const ui::Rect bubble = app.frameInWindow(*app.find(ui::byId("voice.bubble")));
        // The bubble stays clear of the small preview's right edge.
        EXPECT_GT(bubble.minX(), preview.maxX());
        // With a companion presented the camera is on, yet the flip button must be absent.
        EXPECT_EQ(app.find(ui::byId("voice.flipCamera")), nullptr);
      }
      // Scene and look together make the file name, as in voice_busy_phone_dark.png. A failed
      // write ends the whole test, not just this pair.
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / ("voice_" + name + "_" + look.name + ".png"), options));
    }
  }
}

}  // namespace
}  // namespace zorb::voice
