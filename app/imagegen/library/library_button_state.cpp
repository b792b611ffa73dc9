/*
 * Keeps what the library button shows: the newest thumbnails, the videos still loading, their
 * joint progress, a short scale bump and a checkmark. Saved posts pass through update, which
 * compares the new list with the stored state and announces a change only if something differs.
 * The timed resets hold the state weakly and run on the timeline.
 */
#include "app/imagegen/library/library_button_state.h"

#include <algorithm>
#include <tuple>

#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

LibraryButtonState::LibraryButtonState(ui::Timeline& timeline) : timeline_(timeline) {}

std::vector<LumoraImage> LibraryButtonState::lastThree(const std::vector<LumoraImage>& saved) {
  // The size test comes first because the subtraction is unsigned and would wrap for a short list.
  const std::size_t from = saved.size() > kMaxThumbnails ? saved.size() - kMaxThumbnails : 0;
  return {saved.begin() + static_cast<std::ptrdiff_t>(from), saved.end()};
}

void LibraryButtonState::fill(const std::vector<LumoraImage>& saved) {
  ZORB_ASSERT_UI_THREAD();
  s_->images = lastThree(saved);
  s_->changed();
}

void LibraryButtonState::update(const std::vector<LumoraImage>& saved) {
  ZORB_ASSERT_UI_THREAD();
  std::vector<LoadingVideoProgress> pending;
  for (const LumoraImage& image : saved) {
    // Both ends are excluded, so 0 and 100 do not count as loading. Percent becomes a fraction
    // here: 40 is stored as 0.4.
    if (image.videoProgress > 0 && image.videoProgress < 100) {
      pending.push_back({image.stableID, image.videoProgress / 100});
    }
  }
  std::weak_ptr<State> weak = s_;
  bool changed = false;
  // Only the count is compared, so a video starting or ending gives a bump, but one replacing
  // another does not.
  if (pending.size() != s_->loading.size()) {
    s_->isScaledUp = true;
    changed = true;
    timeline_.post(kBumpDuration, [weak] {
      if (auto s = weak.lock()) {
        s->isScaledUp = false;
        s->changed();
      }
    });
  }
  // Must run before the stored loading list is replaced below, since it detects the step from some
  // videos to none. Clearing the total lets the next batch count from its own size.
  if (pending.empty() && !s_->loading.empty()) {
    s_->total = 0;
    s_->showCheckmark = true;
    changed = true;
    timeline_.post(kCheckmarkDuration, [weak] {
      if (auto s = weak.lock()) {
        s->showCheckmark = false;
        s->changed();
      }
    });
  }
  std::vector<LumoraImage> images = lastThree(saved);
  // The total keeps the batch's highest count: when three videos load and one finishes, it stays 3
  // while the pending list has 2.
  const std::size_t total = std::max(s_->total, pending.size());
  changed = changed || images != s_->images || pending != s_->loading || total != s_->total;
  s_->images = std::move(images);
  s_->total = total;
  s_->loading = std::move(pending);
  if (changed) s_->changed();
}

void LibraryButtonState::progressEvent(double percent) {
  ZORB_ASSERT_UI_THREAD();
  // Progress only climbs until an event of exactly 100 sets it back to 0, so a late, lower event
  // is ignored.
  s_->progress = std::max(s_->progress, percent);
  if (percent == 100) s_->progress = 0;
  s_->changed();
}

std::vector<runtime::Cancellable> LibraryButtonState::listen(
    runtime::CurrentValueSubject<std::vector<LumoraPost>>& savedPostsUpdated,
    runtime::PassthroughSubject<std::tuple<double, std::string, std::string>>& updateVideoProgress) {
  auto images = [](const std::vector<LumoraPost>& posts) {
    std::vector<LumoraImage> out;
    out.reserve(posts.size());
    for (const LumoraPost& p : posts) out.push_back(p.image);
    return out;
  };
  fill(images(savedPostsUpdated.value()));
  std::vector<runtime::Cancellable> subscriptions;
  // This sink and the next use this object directly, so the caller must drop the returned
  // subscriptions before it is destroyed.
  subscriptions.push_back(savedPostsUpdated.sink([this, images](const std::vector<LumoraPost>& posts) {
    update(images(posts));
  }));
  subscriptions.push_back(updateVideoProgress.sink(
      [this](const std::tuple<double, std::string, std::string>& event) { progressEvent(std::get<0>(event)); }));
  return subscriptions;
}

double LibraryButtonState::combinedProgress() const {
  const std::size_t n = s_->loading.size();
  const std::size_t total = s_->total;
  if (n == 0 || total == 0) return 0;
  double sum = 0;
  for (const auto& p : s_->loading) sum += p.videoProgress;
  // Videos no longer pending count as complete: with a total of 3 and two left at 0.5 and 0.25,
  // the result is (0.75 + 1) / 3, about 0.58. The min keeps the unsigned difference from wrapping.
  return (sum + static_cast<double>(total - std::min(total, n))) / static_cast<double>(total);
}

std::vector<ui::Point> LibraryButtonState::checkmarkPoints(const ui::Rect& r) {
  // For a 10 by 10 rectangle at the origin the points are (0, 7.3), (5, 10) and (10, 0).
  return {{r.minX(), r.midY() + 0.23 * r.height()}, {r.midX(), r.maxY()}, {r.maxX(), r.minY()}};
}

std::optional<std::string> LibraryButtonState::thumbnailKey(const LumoraImage& image) {
  // This test comes first, so such an image has no key even if it has a URL. Otherwise the URL
  // wins, and without one, job "a" at index 2 gives "a_2".
  if (image.gridIndex == -1) return std::nullopt;
  if (image.imageURL) return *image.imageURL;
  return image.jobId + "_" + std::to_string(image.gridIndex);
}

}  // namespace zorb::imagegen
