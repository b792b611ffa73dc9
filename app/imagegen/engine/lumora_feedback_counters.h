// LumoraFeedbackCounters: the counts of images and videos generated on this
// device, kept in the user's settings ("lumoraTotalImagesGenerated",
// "lumoraTotalVideosGenerated"), and the one-time feedback popup they
// trigger: once the remote switch allows it and a count passes its
// threshold (strictly greater), the flag "hasShownLumoraFeedbackPopup" is
// stored and then the popup is presented on the main loop, never again.
//
// By default a total is stored at every change; after `writeBackThrottled`
// the stored totals follow the subjects at most once per 10 seconds
// (images) and 2 seconds (videos) on the main loop, the newest value of a
// burst always written, and the totals still pending are written when the
// counters go.
//
// Threading: the counts may be increased from any one thread at a time;
// `presentPopup` runs on the main loop. The settings store must outlive it.
//
//   LumoraFeedbackCounters counters(loop, defaults, [] { return params(); }, [] { showPopup(); });
//   counters.incrementVideosGenerated();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/user_defaults.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen {

// The remote parameters of the popup (parameter store "lumora"), read at
// every check.
struct FeedbackPopupParameters {
  bool canShow = false;             // "can_show_lumora_feedback_popup"
  std::int64_t imagesToShow = 200;  // "num_images_to_show_feedback"
  std::int64_t videosToShow = 2;    // "num_videos_to_show_feedback"
};

class LumoraFeedbackCounters {
 public:
  static constexpr const char* kImagesKey = "lumoraTotalImagesGenerated";
  static constexpr const char* kVideosKey = "lumoraTotalVideosGenerated";
  static constexpr const char* kShownKey = "hasShownLumoraFeedbackPopup";

  LumoraFeedbackCounters(runtime::MainLoop& loop, foundation::UserDefaults& settings,
                         std::function<FeedbackPopupParameters()> parameters, std::function<void()> presentPopup);
  ~LumoraFeedbackCounters();

  runtime::CurrentValueSubject<std::int64_t> lumoraTotalImagesGenerated;
  runtime::CurrentValueSubject<std::int64_t> lumoraTotalVideosGenerated;

  // Adds `count` images (stored at once) and checks the popup.
  void addImagesGenerated(std::int64_t count);
  // Adds one video (stored at once) and checks the popup.
  void incrementVideosGenerated();
  // Shows the popup when its conditions hold; see the class comment.
  void checkFeedbackPopup();
  // Stores the totals through throttled subscriptions from now on.
  void writeBackThrottled();

  static constexpr runtime::Clock::Duration kImagesWriteBackInterval = std::chrono::seconds(10);
  static constexpr runtime::Clock::Duration kVideosWriteBackInterval = std::chrono::seconds(2);

 private:
  runtime::MainLoop& loop_;
  foundation::UserDefaults& settings_;
  std::function<FeedbackPopupParameters()> parameters_;
  std::function<void()> presentPopup_;
  bool throttled_ = false;
  // Totals changed here and not yet stored (throttled write-back only).
  bool imagesPending_ = false;
  bool videosPending_ = false;
  std::vector<runtime::Cancellable> writeBacks_;
  std::shared_ptr<LumoraFeedbackCounters*> self_;
};

}  // namespace zorb::imagegen
