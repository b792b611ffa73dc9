// The demo video wall behind the camera-roll strip's permission card: the
// nine demo clips shipped with the app, looked up by their resource names
// (a missing one is skipped, the rest keep their order), and the rotation
// that moves the three rows up one every 6 seconds while the feed says
// videos may play.
//
// The rotation: `setShouldAnimate(true)` starts it (a second true does
// nothing) at the first arrangement, without animation; each later change
// is animated. `setShouldAnimate(false)` (or the wall leaving the screen)
// stops it: during the first wait of a cycle the rows stay; during the
// second the third and then the first arrangement follow at once; during
// the third the first comes back at once. Before the first start the rows
// are empty.
//
// Lives on the main loop; waits run on the given timeline. The owner
// redraws from `onChange` (its flag says whether the change is animated).
//
//   DemoVideoWall wall(timeline, demoVideoURLs(resources));
//   wall.setShouldAnimate(true);   // first arrangement, then every 6 s
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

inline constexpr std::array<const char*, 9> kDemoVideoNames = {
    "Zorb-Video-1.mp4", "Zorb-Video-2.MOV", "Zorb-Video-3.MOV", "Zorb-Video-4.MP4", "Zorb-Video-5.MOV",
    "Zorb-Video-6.mov", "Zorb-Video-7.MOV", "Zorb-Video-8.MOV", "Zorb-Video-9.mov"};

// The demo clips found in `resources`, in table order, as file paths.
std::vector<std::string> demoVideoURLs(const std::filesystem::path& resources);

class DemoVideoWall {
 public:
  static constexpr double kDuration = 6;

  DemoVideoWall(ui::Timeline& timeline, std::vector<std::string> urls);

  void setShouldAnimate(bool animate);
  void disappeared() { setShouldAnimate(false); }

  bool isRunning() const { return running_; }
  // 0, 1 or 2 once started; -1 before.
  int arrangement() const { return arrangement_; }
  // Top (playing), middle and bottom rows.
  std::array<std::vector<std::string>, 3> rows() const;
  void setOnChange(std::function<void(bool animated)> onChange) { onChange_ = std::move(onChange); }

 private:
  void show(int arrangement, bool animated);
  void scheduleNext();

  ui::Timeline& timeline_;
  std::vector<std::string> urls_;
  int arrangement_ = -1;
  bool running_ = false;
  ui::TimerHandle wait_;
  std::function<void(bool)> onChange_;
};

}  // namespace zorb::imagegen
