/*
 * Exercises the simulated camera stack from its text configuration up to delivered frames. Device
 * descriptions are parsed from a string and become devices that a system can search; a session
 * then takes one device and one output and passes on images from a feed. Settings on a device are
 * made between locking and unlocking it, and its frame duration sets the pace of the session. The
 * session test runs on a virtual clock, so its frame counts are exact.
 */
#include "platform/camera/capture_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::camera {
namespace {

using namespace std::chrono_literals;

TEST(CameraSystemTest, DevicesParseFromTheirDescription) {
  // A semicolon separates devices, and `format` begins another format of the same device. The two
  // ranges before it belong to the first format, while `stab` and `photo` after it apply to the
  // second alone. Without `name=` the name comes from the position.
  auto parsed = CameraSystem::parseDevices("back wide 1-20 1-60 format 1-30 stab photo; front truedepth disconnected nolock name=Selfie");
  ASSERT_TRUE(parsed) << parsed.error().describe();
  ASSERT_EQ(parsed->size(), 2u);
  const DeviceDescription& back = (*parsed)[0];
  EXPECT_EQ(back.position, DevicePosition::back);
  EXPECT_EQ(back.type, DeviceType::wideAngle);
  ASSERT_EQ(back.formats.size(), 2u);
  EXPECT_EQ(back.formats[0].frameRateRanges, (std::vector<FrameRateRange>{{1, 20}, {1, 60}}));
  EXPECT_FALSE(back.formats[0].supportsVideoStabilization);
  EXPECT_TRUE(back.formats[1].supportsVideoStabilization && back.formats[1].highPhotoQuality);
  EXPECT_EQ(back.localizedName, "Back Camera");
  const DeviceDescription& front = (*parsed)[1];
  EXPECT_FALSE(front.connected);
  EXPECT_TRUE(front.lockFails);
  EXPECT_EQ(front.localizedName, "Selfie");

  // Each string breaks one rule: no type, an unknown position, an unknown type, a reversed range,
  // a bound that is not a number, and an unknown word.
  for (const char* bad : {"back", "side wide", "back fisheye", "back wide 30-1", "back wide 1-x", "back wide fast"}) {
    SCOPED_TRACE(bad);
    auto result = CameraSystem::parseDevices(bad);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message().find("ZORB_CAMERA_DEVICES"), std::string::npos);
  }
}

TEST(CameraSystemTest, DiscoveryFollowsTypeOrderAndTheDefaultIsTheFirstUsable) {
  std::vector<DevicePointer> devices;
  auto parsed = CameraSystem::parseDevices("back ultrawide; front truedepth; back wide suspended; back wide");
  ASSERT_TRUE(parsed);
  for (const auto& d : *parsed) {
    devices.push_back(std::make_shared<CaptureDevice>(d));
  }
  CameraSystem system(devices);
  auto back = system.discover({DeviceType::wideAngle, DeviceType::ultraWide}, DevicePosition::back);
  // Results follow the order of the requested types and, within a type, the order of the device
  // list: both wide cameras come before the ultrawide that is listed first. A suspended device is
  // still found.
  EXPECT_EQ(back, (std::vector<DevicePointer>{devices[2], devices[3], devices[0]}));
  devices[0]->setConnected(false);
  // With the first device disconnected the default moves to the next in the list, the front
  // camera, although a connected wide back camera comes later.
  EXPECT_EQ(system.defaultVideoDevice(), devices[1]);
}

TEST(CaptureDeviceTest, ConfigurationNeedsTheLockAndLensChangesReachObservers) {
  CaptureDevice device(CameraSystem::defaultDevices()[0]);
  EXPECT_FALSE(device.setVideoZoomFactor(2));
  ASSERT_TRUE(device.lockForConfiguration());
  EXPECT_TRUE(device.setVideoZoomFactor(2));
  // Equal shortest and longest durations fix the rate: 1000 ms / 20 ms is 50 frames a second.
  EXPECT_TRUE(device.setActiveFrameDurations(20ms, 20ms));
  EXPECT_DOUBLE_EQ(device.frameRate(), 50);
  device.unlockForConfiguration();
  EXPECT_DOUBLE_EQ(device.videoZoomFactor(), 2);

  std::vector<float> seen;
  {
    // The observation lasts as long as this handle, so leaving the block ends it.
    auto observation = device.observeLensPosition([&](float p) { seen.push_back(p); });
    device.setLensPosition(0.05F);
    device.setLensPosition(0.9F);
  }
  device.setLensPosition(0.3F);  // after the observation ended
  EXPECT_EQ(seen, (std::vector<float>{0.05F, 0.9F}));
}

TEST(FrameFeedTest, PatternOrFolderOfImages) {
  auto pattern = FrameFeed::parse("pattern");
  ASSERT_TRUE(pattern);
  CaptureDevice back(CameraSystem::defaultDevices()[0]), front(CameraSystem::defaultDevices()[2]);
  ui::Image a = pattern->frame(0, back), b = pattern->frame(1, back), c = pattern->frame(0, front);
  ASSERT_TRUE(a.hasPixels());
  EXPECT_EQ(a.pixels()->width, 1280);
  EXPECT_EQ(a.pixels()->height, 720);
  EXPECT_NE(*a.pixels(), *b.pixels());  // the bar moves
  EXPECT_NE(a.pixels()->at(600, 300), c.pixels()->at(600, 300));  // each camera its colour

  const auto dir = std::filesystem::temp_directory_path() / ("zorb-frames-" + std::to_string(::getpid()));
  // A folder left by an earlier process with the same id would break the empty-folder check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_FALSE(FrameFeed::parse(dir.string()));  // empty folder
  // This file sorts before the images, so it shows that files which are not images are passed over
  // and frame 0 is still `1.png`.
  std::ofstream(dir / "0-notes.txt") << "not an image";
  ui::PixelBuffer red(4, 3), blue(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      red.set(x, y, {255, 0, 0, 255});
      blue.set(x, y, {0, 0, 255, 255});
    }
  }
  ASSERT_TRUE(ui::writePngFile(red, dir / "1.png"));
  ASSERT_TRUE(ui::writePngFile(blue, dir / "2.png"));
  auto folder = FrameFeed::parse(dir.string());
  ASSERT_TRUE(folder) << folder.error().describe();
  EXPECT_EQ(*folder->frame(0, back).pixels(), red);
  EXPECT_EQ(*folder->frame(1, back).pixels(), blue);
  // The index wraps round: with two images, frame 2 is the first again.
  EXPECT_EQ(*folder->frame(2, back).pixels(), red);
  EXPECT_FALSE(FrameFeed::parse((dir / "missing").string()));
  std::filesystem::remove_all(dir);
}

TEST(CaptureSessionTest, FramesFlowAtTheDeviceRateWhileRunning) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto device = std::make_shared<CaptureDevice>(CameraSystem::defaultDevices()[0]);
  ASSERT_TRUE(device->lockForConfiguration());
  // At 40 ms a frame, one second gives 25 frames and the later 200 ms gives 5 more, hence the 30
  // expected at the end.
  device->setActiveFrameDurations(40ms, 40ms);  // 25 frames a second
  device->unlockForConfiguration();
  CaptureSession session(FrameFeed::pattern(32, 18));
  ASSERT_TRUE(session.canAddInput(device));
  session.addInput(device);
  // A device that is already an input cannot be added a second time.
  EXPECT_FALSE(session.canAddInput(device));
  ASSERT_TRUE(session.canAddOutput());
  int frames = 0;
  session.setOutput(loop, [&](const ui::Image& frame) {
    EXPECT_EQ(frame.pixels()->width, 32);
    ++frames;
  });
  EXPECT_FALSE(session.canAddOutput());
  session.startRunning();
  loop.advance(1s);
  EXPECT_EQ(frames, 25);
  session.stopRunning();
  loop.advance(1s);
  // Time that passes while the session is stopped yields no frames, and the count after the
  // restart shows that they are not made up later.
  EXPECT_EQ(frames, 25);
  session.startRunning();
  loop.advance(200ms);
  EXPECT_EQ(frames, 30);
  device->setConnected(false);
  EXPECT_FALSE(CaptureSession::makeDeviceInput(device));
}

}  // namespace
}  // namespace zorb::camera
