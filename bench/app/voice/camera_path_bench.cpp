// The camera path of a voice session: 1280 × 720 frames at the camera's
// rate (30 a second), each handed to the viewfinder and JPEG-encoded at
// quality 0.5 as the newest frame, on the virtual clock with every queue on
// one thread, so the time measured is the CPU the path takes. The frames
// come from image files read once, as a camera delivers them ready-made.
//
// Goal: at most 0.3 CPU seconds per second of video ("cpu_s_per_video_s",
// the share of one core).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/voice/camera/camera_model.h"
#include "platform/ui/core/image_codec.h"

namespace {

void BM_CameraPath(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  zorb::runtime::VirtualClock clock;
  zorb::runtime::MainLoop loop(clock);
  zorb::permissions::PermissionStore store;
  store.setStatus(zorb::permissions::Permission::camera, zorb::permissions::PermissionStatus::granted);
  std::vector<zorb::camera::DevicePointer> devices;
  for (const auto& d : zorb::camera::CameraSystem::defaultDevices()) {
    devices.push_back(std::make_shared<zorb::camera::CaptureDevice>(d));
  }
  zorb::voice::Camera::Services services;
  services.system = std::make_shared<zorb::camera::CameraSystem>(devices);
  services.permissions = &store;
  services.mainLoop = &loop;
  services.sessionQueue = &loop;
  services.videoQueue = &loop;
  services.workQueue = &loop;
  const auto dir = std::filesystem::temp_directory_path() / "zorb-camera-bench";
  std::filesystem::create_directories(dir);
  const auto pattern = zorb::camera::FrameFeed::pattern(1280, 720);
  for (int i = 0; i < 4; ++i) {
    (void)zorb::ui::writePngFile(*pattern.frame(static_cast<std::uint64_t>(i) * 40, *devices[0]).pixels(),
                                 dir / ("frame-" + std::to_string(i) + ".png"));
  }
  auto feed = zorb::camera::FrameFeed::parse(dir.string());
  if (!feed) {
    state.SkipWithError("the frames could not be written");
    return;
  }
  services.feed = *feed;
  zorb::voice::CameraModel model(loop, services);
  model.setCameraRunning(true);
  loop.runUntilIdle();
  std::size_t shown = 0;
  auto sub = model.viewfinderImage.sink([&](const std::optional<zorb::ui::Image>& image) { shown += image ? 1 : 0; });
  for (auto _ : state) loop.advance(std::chrono::seconds(seconds));
  if (shown == 0 || !model.lastFrame()) state.SkipWithError("no frame went through");
  state.counters["frames"] = static_cast<double>(model.camera().captureSession().framesDelivered());
  state.counters["cpu_s_per_video_s"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraPath)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
