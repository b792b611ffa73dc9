#include "app/voice/camera/camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/voice/camera/camera_model.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using camera::DevicePointer;
using permissions::Permission;
using permissions::PermissionStatus;

// One camera on virtual time: every queue is the main loop.
struct Rig {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  permissions::PermissionStore store;
  std::shared_ptr<camera::CameraSystem> system;
  std::vector<std::string> lines;
  bool macroGate = true;

  explicit Rig(const char* devices = "back wide 1-30 format 1-60 stab photo; back ultrawide 1-30; front truedepth 1-30",
               PermissionStatus status = PermissionStatus::granted) {
    std::vector<DevicePointer> list;
    auto parsed = camera::CameraSystem::parseDevices(devices);
    for (const auto& d : *parsed) list.push_back(std::make_shared<camera::CaptureDevice>(d));
    system = std::make_shared<camera::CameraSystem>(list);
    store.setStatus(Permission::camera, status);
  }
  Camera::Services services(int width = 64, int height = 36) {
    Camera::Services s;
    s.system = system;
    s.permissions = &store;
    s.mainLoop = &loop;
    s.sessionQueue = &loop;
    s.videoQueue = &loop;
    s.workQueue = &loop;
    s.checkGate = [this](std::string_view gate) { return gate == "voice_mode_macro_camera_enabled" && macroGate; };
    s.log = [this](std::string_view, std::string_view line, foundation::LogLevel) { lines.emplace_back(line); };
    s.feed = camera::FrameFeed::pattern(width, height);
    return s;
  }
  bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  DevicePointer device(std::size_t i) const { return system->devices()[i]; }
};

ui::Image solid(int w, int h, std::uint8_t red) {
  ui::PixelBuffer px(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.set(x, y, {red, 0, 0, 255});
  }
  return ui::Image::fromPixels(std::move(px));
}

TEST(CameraTest, BuildChoosesTheFrameRateRangeHolding24) {
  struct Case {
    const char* ranges;
    std::chrono::nanoseconds duration;
  } cases[] = {
      {"1-30", 33333333ns},
      {"1-20 1-60", 16666667ns},
      {"30-60", 16666667ns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ranges);
    Rig rig((std::string("back wide ") + c.ranges).c_str());
    auto camera = Camera::make(rig.services());
    camera->startCapture();
    rig.loop.advance(1s);
    ASSERT_TRUE(camera->isCaptureSessionConfigured());
    EXPECT_EQ(rig.device(0)->activeMinFrameDuration(), c.duration);
    EXPECT_EQ(rig.device(0)->activeMaxFrameDuration(), c.duration);
    EXPECT_NEAR(static_cast<double>(camera->captureSession().framesDelivered()), 1e9 / c.duration.count(), 1.0);
    EXPECT_EQ(camera->captureSession().videoConnection()->orientation, camera::VideoOrientation::portrait);
  }
}

TEST(CameraTest, StartWithoutAccessBuildsNothing) {
  for (auto status : {PermissionStatus::undetermined, PermissionStatus::denied, PermissionStatus::restricted}) {
    Rig rig("back wide", status);
    auto camera = Camera::make(rig.services());
    camera->startCapture();
    rig.loop.advance(1s);
    EXPECT_FALSE(camera->isCaptureSessionConfigured());
    EXPECT_TRUE(rig.logged("Camera access was not authorized."));
    EXPECT_FALSE(camera->lastFrame());
  }
  Rig none("back wide disconnected");
  auto camera = Camera::make(none.services());
  camera->startCapture();
  none.loop.advance(1s);
  EXPECT_TRUE(none.logged("No available capture devices found"));
  EXPECT_TRUE(none.logged("Failed to obtain video input."));
  EXPECT_FALSE(camera->isCaptureSessionConfigured());
}

TEST(CameraTest, StartStopStartKeepsTheSessionAndStopClearsTheFrame) {
  Rig rig;
  auto camera = Camera::make(rig.services());
  camera->stopCapture();  // not running: nothing happens
  camera->startCapture();
  rig.loop.advance(500ms);
  auto first = camera->lastFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(ui::sniffImageFormat(*first), ui::ImageFormat::jpeg);
  auto decoded = ui::decodePixels(*first);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64);  // never scaled

  camera->stopCapture();
  EXPECT_FALSE(camera->lastFrame());
  EXPECT_FALSE(camera->currentFocusPosition());
  rig.loop.advance(1s);
  EXPECT_FALSE(camera->lastFrame());
  EXPECT_FALSE(camera->captureSession().isRunning());
  camera->stopCapture();  // stopped already: nothing cleared, nothing scheduled

  const auto inputs = camera->captureSession().inputs();
  camera->startCapture();
  rig.loop.advance(500ms);
  EXPECT_TRUE(camera->lastFrame());
  EXPECT_EQ(camera->captureSession().inputs(), inputs);
  EXPECT_EQ(std::count(rig.lines.begin(), rig.lines.end(), "Using capture device: Back Camera"), 1);

  // Turned off and on again before the session queue ran the stop: the
  // camera ends up running.
  camera->stopCapture();
  camera->startCapture();
  rig.loop.advance(200ms);
  EXPECT_TRUE(camera->captureSession().isRunning());
  EXPECT_TRUE(camera->lastFrame());

  // A frame taken just before a stop is still being encoded when the stop
  // comes: it never refills the frame.
  camera->handleSampleBuffer(solid(32, 32, 200));
  camera->stopCapture();
  rig.loop.runUntilIdle();
  EXPECT_FALSE(camera->lastFrame());
}

TEST(CameraTest, FlipsSwapThroughATransitionThatEndsAfterItsDuration) {
  Rig rig;
  rig.macroGate = false;
  auto camera = Camera::make(rig.services(32, 32));
  camera->startCapture();
  rig.loop.advance(100ms);
  ASSERT_EQ(camera->captureDevice(), rig.device(0));
  EXPECT_FALSE(camera->captureSession().videoConnection()->mirrored);

  // Frames from here on are fed by hand at chosen moments.
  camera->captureSession().stopRunning();
  camera->handleSampleBuffer(solid(32, 32, 0));  // the stable frame
  camera->switchCaptureDevice();
  ASSERT_TRUE(camera->isTransitioning());
  camera->switchCaptureDevice();  // ignored while the transition runs
  rig.loop.runUntilIdle();
  EXPECT_EQ(camera->captureDevice(), rig.device(2));
  EXPECT_TRUE(camera->captureSession().videoConnection()->mirrored);
  EXPECT_TRUE(rig.logged("Swapped to camera: Front TrueDepth Camera"));

  struct Step {
    std::chrono::milliseconds at;  // since the swap began
    int red;                       // red of the shown frame for a new frame of red 200
  } steps[] = {
      {50ms, 0},     // frozen phase: the frame before the transition
      {150ms, 40},   // progress 0.6, frozen: dissolve time 0.2
      {200ms, 120},  // progress 0.8: dissolve time 0.6, the frozen flag clears
      {225ms, 180},  // progress 0.9 without the flag: dissolve time 0.9
  };
  auto elapsed = 0ms;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at.count());
    rig.clock.advance(s.at - elapsed);
    elapsed = s.at;
    auto shown = camera->blendTransitionFrame(solid(32, 32, 200));
    ASSERT_TRUE(shown && shown->hasPixels());
    EXPECT_NEAR(shown->pixels()->at(5, 5)[0], s.red, 3);
  }
  rig.clock.advance(50ms);
  EXPECT_TRUE(camera->blendTransitionFrame(solid(32, 32, 200)));
  rig.loop.runUntilIdle();
  EXPECT_FALSE(camera->isTransitioning());

  // The lens is observed after a device change of the configured session,
  // whatever the gate says.
  EXPECT_TRUE(camera->hasLensObservation());
  // No back camera connected: the flip from the front stays put.
  rig.device(0)->setConnected(false);
  rig.device(1)->setSuspended(true);
  camera->switchCaptureDevice();
  EXPECT_TRUE(rig.logged("No available back camera found"));
  EXPECT_EQ(camera->captureDevice(), rig.device(2));
}

TEST(CameraTest, EmptyFramesDuringATransitionFreezeThePicture) {
  Rig rig;
  auto camera = Camera::make(rig.services(32, 32));
  camera->startCapture();
  rig.loop.advance(100ms);
  camera->handleSampleBuffer(solid(32, 32, 0));
  camera->handleSampleBuffer(solid(5, 5, 90));  // tiny, outside a transition: no stable frame
  camera->switchCaptureDevice();
  for (int i = 0; i < 6; ++i) {
    auto shown = camera->blendTransitionFrame(solid(5, 5, 90));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels()->width, 32);  // the frame before the transition
  }
  rig.clock.advance(300ms);
  auto shown = camera->blendTransitionFrame(solid(32, 32, 200));
  EXPECT_NEAR(shown->pixels()->at(1, 1)[0], 200, 3);
}

TEST(CameraTest, LensReadingsSwitchToTheMacroCameraAndBack) {
  struct Case {
    const char* name;
    std::vector<float> readings;
    bool macro;
  } cases[] = {
      {"two close readings", {0.5F, 0.05F, 0.05F}, true},
      {"interrupted", {0.5F, 0.05F, 0.5F, 0.05F}, false},
      {"first reading only initialises", {0.05F, 0.05F}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    auto camera = Camera::make(rig.services());
    camera->startCapture();
    rig.loop.advance(100ms);
    ASSERT_TRUE(camera->hasLensObservation());
    for (float r : c.readings) rig.device(0)->setLensPosition(r);
    rig.loop.runUntilIdle();
    EXPECT_EQ(camera->isCloseToSubject(), c.macro);
    EXPECT_EQ(camera->captureDevice(), c.macro ? rig.device(1) : rig.device(0));
    if (c.macro) {
      EXPECT_DOUBLE_EQ(rig.device(1)->videoZoomFactor(), 1.2);
    }
  }

  Rig rig;
  auto camera = Camera::make(rig.services());
  camera->startCapture();
  rig.loop.advance(100ms);
  for (float r : {0.5F, 0.05F, 0.05F}) rig.device(0)->setLensPosition(r);
  rig.loop.runUntilIdle();
  rig.device(1)->setLensPosition(0.9F);  // during the transition: ignored
  rig.clock.advance(300ms);
  camera->blendTransitionFrame(solid(32, 32, 1));
  rig.loop.runUntilIdle();
  ASSERT_FALSE(camera->isTransitioning());
  EXPECT_EQ(rig.device(1)->autoFocusRangeRestriction(), camera::FocusRangeRestriction::near);
  EXPECT_EQ(rig.device(1)->activeFormatIndex(), 0u);  // its one format has no stabilisation
  for (float r : {0.9F, 0.9F}) rig.device(1)->setLensPosition(r);
  rig.loop.runUntilIdle();
  EXPECT_FALSE(camera->isCloseToSubject());
  EXPECT_EQ(camera->captureDevice(), rig.device(0));
  EXPECT_DOUBLE_EQ(rig.device(0)->videoZoomFactor(), 1.0);
  EXPECT_EQ(rig.device(0)->activeFormatIndex(), 1u);  // stabilised, high photo quality

  // On the front camera readings only move the focus position.
  Rig front("front truedepth; back ultrawide");
  auto selfie = Camera::make(front.services());
  front.loop.runUntilIdle();
  for (float r : {0.5F, 0.05F, 0.05F, 0.05F}) front.device(0)->setLensPosition(r);
  EXPECT_EQ(selfie->currentFocusPosition(), 0.05F);
  EXPECT_EQ(selfie->captureDevice(), front.device(0));
}

TEST(CameraTest, WithTheGateOffNoLensIsObservedAtFirst) {
  Rig rig;
  rig.macroGate = false;
  auto camera = Camera::make(rig.services());
  rig.loop.runUntilIdle();
  EXPECT_FALSE(camera->hasLensObservation());
}

TEST(CameraModelTest, ViewfinderFollowsFramesAndClearsWhenTurnedOff) {
  Rig rig;
  CameraModel model(rig.loop, rig.services());
  std::vector<bool> shown;
  auto sub = model.viewfinderImage.sink([&](const std::optional<ui::Image>& image) { shown.push_back(image.has_value()); });
  model.setCameraRunning(true);
  rig.loop.advance(200ms);
  ASSERT_TRUE(model.viewfinderImage.value());
  EXPECT_EQ(model.viewfinderImage.value()->pixels()->width, 64);
  EXPECT_TRUE(model.lastFrame());
  model.setCameraRunning(false);
  rig.loop.runUntilIdle();
  EXPECT_FALSE(model.viewfinderImage.value());
  EXPECT_FALSE(model.lastFrame());
  rig.loop.advance(1s);
  EXPECT_FALSE(model.viewfinderImage.value());
  model.setCameraRunning(true);
  rig.loop.advance(100ms);
  EXPECT_TRUE(model.viewfinderImage.value());
  EXPECT_GE(shown.size(), 4u);
}

TEST(CameraModelTest, AccessRequestTakesTheSystemAnswer) {
  struct Case {
    PermissionStatus status;
    bool answer;
    bool granted;
    int prompts;
  } cases[] = {
      {PermissionStatus::undetermined, true, true, 1},
      {PermissionStatus::undetermined, false, false, 1},
      {PermissionStatus::granted, false, true, 0},
      {PermissionStatus::denied, true, false, 0},
  };
  for (const auto& c : cases) {
    Rig rig("back wide", c.status);
    rig.store.setPromptAnswer(Permission::camera, c.answer);
    CameraModel model(rig.loop, rig.services());
    std::optional<bool> answer;
    model.requestCameraAccess([&](bool granted) { answer = granted; });
    rig.loop.runUntilIdle();
    EXPECT_EQ(answer, c.granted);
    EXPECT_EQ(model.permissionGranted.value(), c.granted);
    EXPECT_EQ(rig.store.promptCount(Permission::camera), c.prompts);
  }
}

}  // namespace
}  // namespace zorb::voice
