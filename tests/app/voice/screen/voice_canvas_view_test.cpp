// The camera canvas: its layers by camera, page and gate, hidden while
// voice mode is not presented, the camera model lent to the session while
// on screen, and the permission sheet's close turning the camera on.
#include "app/voice/screen/voice_canvas_view.h"

#include <gtest/gtest.h>

#include "app/voice/camera/camera_model.h"
#include "platform/camera/capture_device.h"
#include "platform/permissions/permission_store.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;
using testing::shows;

// Members are destroyed in reverse order, so the window and its views go before the store and the
// rig they point into. The root component and the model factory both capture this, so a host has
// to stay where it was built.
struct CanvasHost {
  testing::VoiceScreenRig rig;
  permissions::PermissionStore store;
  std::shared_ptr<testing::Rebuild> rebuild = std::make_shared<testing::Rebuild>();
  bool onScreen = true;
  std::unique_ptr<ui::TestApp> window = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &rig.loop});
  // Refers into the object that window owns, so it must not be used once a test has reset window.
  ui::TestApp& app = *window;

  // The camera permission is stored before the root is set, so the canvas already finds it on its
  // first build.
  explicit CanvasHost(permissions::PermissionStatus access = permissions::PermissionStatus::granted) {
    store.setStatus(permissions::Permission::camera, access);
    // Each call builds its own devices and camera system, so hosts share no capture state. All
    // four queues are the rig's loop, which makes the model's work run on the virtual clock when a
    // test advances it.
    auto make = [this] {
      Camera::Services s;
      std::vector<camera::DevicePointer> devices;
      for (const auto& d : camera::CameraSystem::defaultDevices()) devices.push_back(std::make_shared<camera::CaptureDevice>(d));
      s.system = std::make_shared<camera::CameraSystem>(devices);
      s.permissions = &store;
      s.mainLoop = &rig.loop;
      s.sessionQueue = &rig.loop;
      s.videoQueue = &rig.loop;
      s.workQueue = &rig.loop;
      return std::make_unique<CameraModel>(rig.loop, s);
    };
    // onScreen is a plain bool that nothing watches: a test that flips it must also call
    // rebuild->changed(), or the canvas stays as it was. make is captured by value because it is a
    // local of this constructor.
    app.setRoot(Component([this, make](ui::BuildContext& ctx) {
      ctx.observe(rebuild);
      return onScreen ? VoiceCanvasView(rig.env, make, store) : EmptyNode();
    }));
    app.advance(0.1);
  }
  bool layer(const char* id) { return shows(app, ui::byId(id)); }
};

// The rows pin three rules. The large preview needs the camera on, voice mode presented and the
// chat page. The gradient needs all of that and the gate. The small preview takes the large one's
// place on the companions page. The first row has the gate on with the camera off, so the gate
// alone draws nothing.
TEST(VoiceCanvasViewTest, LayersByCameraPageAndGate) {
  static const struct {
    const char* name;
    bool camera, companionsPage, gate, presented;
    bool preview, gradient, small;
  } cases[] = {
      {"camera off", false, false, true, true, false, false, false},
      {"camera on, gate off", true, false, false, true, true, false, false},
      {"camera on, gate on", true, false, true, true, true, true, false},
      {"camera on, companion", true, true, true, true, false, false, true},
      {"not presented", true, false, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasHost host;
    // Filled before the sends below, so that the rebuilds they cause already see the gate.
    if (c.gate) host.rig.gates.insert("ios_camera_ui_improvements_enabled");
    host.rig.characterPresented.send(c.companionsPage);
    host.rig.voicePresented.send(c.presented);
    host.rig.voice->switches().enableCamera().send(c.camera);
    host.app.advance(0.5);
    EXPECT_EQ(host.layer("voiceCanvas.preview"), c.preview);
    EXPECT_EQ(host.layer("voiceCanvas.gradient"), c.gradient);
    EXPECT_EQ(host.layer("voiceCanvas.smallPreview"), c.small);
    if (c.gradient) {
      // The frame is in window coordinates: the gradient's bottom edge is expected at 844 - 34 =
      // 810, at the safe area and not at the window's edge.
      const ui::Rect g = host.app.frameInWindow(*host.app.find(ui::byId("voiceCanvas.gradient")));
      EXPECT_NEAR(g.height(), kCanvasGradientHeight, 0.5);
      EXPECT_NEAR(g.maxY(), 844 - 34, 0.5);  // the safe area's bottom
    }
    if (c.small) {
      const ui::Rect p = host.app.frameInWindow(*host.app.find(ui::byId("voiceCanvas.smallPreview")));
      EXPECT_NEAR(p.width(), kSmallPreviewWidth, 0.5);
      EXPECT_NEAR(p.height(), kSmallPreviewHeight, 0.5);
      EXPECT_NEAR(p.minX(), kSmallPreviewLeading, 0.5);
      // Measured from the same line as the gradient: 810 less the raise.
      EXPECT_NEAR(p.maxY(), 844 - 34 - kSmallPreviewRaise, 0.5);
    }
    // Whatever is drawn, the model is lent while the canvas is on screen.
    EXPECT_NE(host.rig.env->shared.cameraModel, nullptr);
  }
}

TEST(VoiceCanvasViewTest, TheModelIsLentOnlyWhileOnScreen) {
  CanvasHost host;
  // Checked first, because the null expected further down proves something only if a model was
  // lent before.
  ASSERT_NE(host.rig.env->shared.cameraModel, nullptr);
  host.onScreen = false;
  host.rebuild->changed();
  host.app.advance(0.5);
  EXPECT_EQ(host.rig.env->shared.cameraModel, nullptr);
  // The session without a camera model only records the tap.
  host.rig.voice->camera().setCameraEnabled(true);
  EXPECT_FALSE(host.rig.voice->switches().enableCamera().value());
}

TEST(VoiceCanvasViewTest, ACanvasGoneWithItsWindowTakesItsModelBackAndLeavesAnothersAlone) {
  CanvasHost host;
  ASSERT_NE(host.rig.voice->camera().cameraModel(), nullptr);
  // The window goes without the canvas leaving the screen first: the
  // session must not keep the model that goes with it.
  host.window.reset();
  EXPECT_EQ(host.rig.voice->camera().cameraModel(), nullptr);
  host.rig.voice->camera().setCameraEnabled(true);
  EXPECT_FALSE(host.rig.voice->switches().enableCamera().value());

  // A canvas that leaves does not take back the model another one lent.
  CanvasHost first;
  VoiceCamera* firstModel = first.rig.voice->camera().cameraModel();
  ASSERT_NE(firstModel, nullptr);
  // Another screen's camera, as little of one as the session needs.
  struct OtherCamera final : VoiceCamera {
    Authorization authorization() const override { return Authorization::authorized; }
    void presentPermissionSheet() override {}
    void setCameraRunning(bool) override {}
    std::optional<foundation::Data> lastFrame() const override { return std::nullopt; }
  } other;
  // Replaces the lent model behind the canvas's back. When the canvas then leaves, it may clear
  // the session's pointer only if that still is its own model.
  first.rig.voice->camera().setCameraModel(&other);
  first.onScreen = false;
  first.rebuild->changed();
  first.app.advance(0.5);
  EXPECT_EQ(first.rig.voice->camera().cameraModel(), &other);
  // other is declared after first and so is destroyed before it; clearing the pointer keeps the
  // session from holding a dead camera while first is torn down.
  first.rig.voice->camera().setCameraModel(nullptr);
}

// Opens and closes the sheet once per permission status. The close is what makes the canvas read
// the access, log the outcome and set the camera switch: granted ends with the switch on, denied
// leaves it off.
TEST(VoiceCanvasViewTest, ClosingThePermissionSheetTurnsTheCameraOnOnlyWithAccess) {
  for (const auto access : {permissions::PermissionStatus::granted, permissions::PermissionStatus::denied}) {
    const bool granted = access == permissions::PermissionStatus::granted;
    SCOPED_TRACE(granted);
    CanvasHost host(access);
    CameraModel* model = host.rig.env->shared.cameraModel;
    ASSERT_NE(model, nullptr);
    // The sheet has to be open for a while first, so that the false below arrives as a close and
    // not as a repeat of the initial state.
    model->presentCameraPermissionSheet.send(true);
    host.app.advance(1);
    model->presentCameraPermissionSheet.send(false);
    host.app.advance(1);
    const auto names = host.rig.eventNames();
    // Searched for anywhere in the list, so other events logged on the way do not matter.
    EXPECT_NE(std::find(names.begin(), names.end(), granted ? "voice_mode_camera_authorized" : "voice_mode_camera_denied"),
              names.end());
    EXPECT_EQ(host.rig.voice->switches().enableCamera().value(), granted);
  }
}

}  // namespace
}  // namespace zorb::voice

namespace zorb::voice {
namespace {

TEST(VoiceCanvasViewTest, TheClipShareCoverFollowsTheSession) {
  testing::VoiceScreenRig rig;
  permissions::PermissionStore store;
  // The share sheet closes itself through the session's request.
  rig.env->companions.characterShareSheet = [&rig] {
    // The button only clears the session's flag; the cover has to go because it follows that flag.
    return Button("Close clip", [&rig] { rig.voice->switches().showCharacterShareSheet().send(false); });
  };
  ui::TestApp app{{.loop = &rig.loop}};
  // The factory returns null here: the cover must work without any camera model.
  app.setRoot(VoiceCanvasView(rig.env, [] { return std::unique_ptr<CameraModel>(); }, store));
  app.advance(0.3);
  EXPECT_FALSE(shows(app, ui::byText("Close clip")));
  rig.voice->switches().showCharacterShareSheet().send(true);
  app.advance(1);
  ASSERT_TRUE(shows(app, ui::byText("Close clip")));
  app.tap(*app.find(ui::byText("Close clip")));
  app.advance(1);
  EXPECT_FALSE(shows(app, ui::byText("Close clip")));
  // The flag must still be false after the cover has gone, so closing does not write a stale true
  // back.
  EXPECT_FALSE(rig.voice->switches().showCharacterShareSheet().value());
}

}  // namespace
}  // namespace zorb::voice
