// LibraryButtonState: what the image toolbar's library button shows: the
// last three saved items as a fanned stack, the saved items whose video is
// still being made (the badge count and its combined ring), the live ring
// of the video being generated, the bump when the pending count changes and
// the checkmark when the last pending video finished.
//
// `savedPostsUpdated` feeds `update`, `updateVideoProgress` feeds
// `progressEvent`. The bump lasts 0.3 s and the checkmark 2.5 s; neither
// reset is cancelled by later updates. Lives on the main loop; delayed
// resets hold the state weakly.
//
//   LibraryButtonState button(timeline);
//   button.update(manager.savedPostImages());
//   button.badgeCount();  // saved items with a video 0 < p < 100
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_post.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

struct LoadingVideoProgress {
  std::string id;              // the item's stableID
  double videoProgress = 0;    // fraction 0 to 1
  bool operator==(const LoadingVideoProgress&) const = default;
};

class LibraryButtonState {
 public:
  static constexpr std::size_t kMaxThumbnails = 3;
  static constexpr double kBumpDuration = 0.3;
  static constexpr double kCheckmarkDuration = 2.5;

  explicit LibraryButtonState(ui::Timeline& timeline);

  // The quick fill on appear: the last three saved items, nothing else.
  void fill(const std::vector<LumoraImage>& saved);
  // A new saved list. A list that leaves what the button shows as it was
  // (the same list handed over again) announces nothing.
  void update(const std::vector<LumoraImage>& saved);
  // A live progress event of percent `percent`.
  void progressEvent(double percent);
  // Follows the engine while the returned subscriptions live: each saved
  // list (the first fills at once) and each video progress event.
  std::vector<runtime::Cancellable> listen(
      runtime::CurrentValueSubject<std::vector<LumoraPost>>& savedPostsUpdated,
      runtime::PassthroughSubject<std::tuple<double, std::string, std::string>>& updateVideoProgress);

  const std::vector<LumoraImage>& images() const { return s_->images; }
  const std::vector<LoadingVideoProgress>& loadingVideoProgresses() const { return s_->loading; }
  double progress() const { return s_->progress; }
  bool isScaledUp() const { return s_->isScaledUp; }
  bool showCheckmark() const { return s_->showCheckmark; }
  std::size_t totalProgressesCount() const { return s_->total; }

  std::size_t badgeCount() const { return s_->loading.size(); }
  // The badge ring: finished videos since the peak count as complete.
  // Meaningful while a video is pending; 0 otherwise.
  double combinedProgress() const;
  // The live ring shows while 0 < progress < 100.
  bool showsLiveRing() const { return s_->progress > 0 && s_->progress < 100; }

  // Scale and rotation (degrees) of thumbnail `index` of the stack.
  static double thumbnailScale(std::size_t index) { return 0.95 + 0.05 * static_cast<double>(index); }
  static double thumbnailRotation(std::size_t index) { return 10.0 * static_cast<double>(index) - 5.0; }
  // The checkmark's three points in `r`.
  static std::vector<ui::Point> checkmarkPoints(const ui::Rect& r);
  // The key a thumbnail's picture is looked up under; none without a grid
  // index.
  static std::optional<std::string> thumbnailKey(const LumoraImage& image);

  // Called after each change of what the button shows.
  void setOnChange(std::function<void()> onChange) { s_->onChange = std::move(onChange); }

 private:
  struct State {
    std::vector<LumoraImage> images;
    std::vector<LoadingVideoProgress> loading;
    double progress = 0;
    bool isScaledUp = false;
    bool showCheckmark = false;
    std::size_t total = 0;
    std::function<void()> onChange;
    void changed() const {
      if (onChange) onChange();
    }
  };
  static std::vector<LumoraImage> lastThree(const std::vector<LumoraImage>& saved);
  ui::Timeline& timeline_;
  std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace zorb::imagegen
