/*
 * Finds the demo clips on disk and steps the wall through arrangements 0, 1 and 2, one timer at a
 * time. Each change goes through show(), which stores the arrangement before telling the owner, so
 * rows() read in the callback gives the new rows.
 */
#include "app/imagegen/feed/demo_video_wall.h"

#include <system_error>
#include <utility>

#include "app/imagegen/feed/camera_roll_layout.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

std::vector<std::string> demoVideoURLs(const std::filesystem::path& resources) {
  std::vector<std::string> urls;
  for (const char* name : kDemoVideoNames) {
    std::error_code ec;
    const auto path = resources / name;
    // With the error code, a failed lookup counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(path, ec)) urls.push_back(path.string());
  }
  return urls;
}

DemoVideoWall::DemoVideoWall(ui::Timeline& timeline, std::vector<std::string> urls)
    : timeline_(timeline), urls_(std::move(urls)) {}

std::array<std::vector<std::string>, 3> DemoVideoWall::rows() const {
  if (arrangement_ < 0) return {};
  return demoVideoRows(urls_, arrangement_);
}

void DemoVideoWall::show(int arrangement, bool animated) {
  arrangement_ = arrangement;
  if (onChange_) onChange_(animated);
}

void DemoVideoWall::setShouldAnimate(bool animate) {
  ZORB_ASSERT_UI_THREAD();
  if (animate) {
    if (running_) return;
    running_ = true;
    show(0, false);
    scheduleNext();
    return;
  }
  if (!running_) return;
  running_ = false;
  wait_.cancel();
  // A cancelled wait ends at once: the cycle's remaining changes follow,
  // except in its first wait, where cancellation is looked at.
  if (arrangement_ == 1) show(2, true);
  // Not an else: from 1 the line above leaves 2, so the owner hears 2, then 0.
  if (arrangement_ == 2) show(0, true);
}

void DemoVideoWall::scheduleNext() {
  wait_ = timeline_.schedule(kDuration, [this] {
    show((arrangement_ + 1) % 3, true);
    scheduleNext();
  });
}

}  // namespace zorb::imagegen
