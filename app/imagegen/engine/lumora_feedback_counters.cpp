/*
 * Keeps two running totals in observable subjects, seeded from the settings, and checks after each
 * increase whether the feedback popup is due. A total reaches the settings either directly in the
 * increasing method or, once throttling is on, through the subscriptions, with a pending flag
 * marking what the destructor still has to store. Every method but the constructor and destructor
 * asserts that it runs on the loop.
 */
#include "app/imagegen/engine/lumora_feedback_counters.h"

namespace zorb::imagegen {

LumoraFeedbackCounters::LumoraFeedbackCounters(runtime::MainLoop& loop, foundation::UserDefaults& settings,
                                               std::function<FeedbackPopupParameters()> parameters,
                                               std::function<void()> presentPopup)
    : lumoraTotalImagesGenerated(settings.integer(kImagesKey)),
      lumoraTotalVideosGenerated(settings.integer(kVideosKey)),
      loop_(loop),
      settings_(settings),
      parameters_(std::move(parameters)),
      presentPopup_(std::move(presentPopup)),
      self_(std::make_shared<LumoraFeedbackCounters*>(this)) {}

LumoraFeedbackCounters::~LumoraFeedbackCounters() {
  // Expires the weak handle, so a popup already posted to the loop finds nothing to call.
  self_.reset();
  writeBacks_.clear();
  if (!throttled_) return;
  // A burst still inside its interval is not lost.
  if (imagesPending_) settings_.set(kImagesKey, foundation::DefaultsValue(lumoraTotalImagesGenerated.value()));
  if (videosPending_) settings_.set(kVideosKey, foundation::DefaultsValue(lumoraTotalVideosGenerated.value()));
}

void LumoraFeedbackCounters::writeBackThrottled() {
  loop_.assertCurrent();
  // A second call would subscribe again and store each total twice.
  if (throttled_) return;
  throttled_ = true;
  auto store = [this](const char* key, bool* pending, runtime::CurrentValueSubject<std::int64_t>* subject) {
    return [this, key, pending, subject](std::int64_t total) {
      if (!*pending) return;
      settings_.set(key, foundation::DefaultsValue(total));
      // A throttled value can be older than the subject's: if 5 arrives while the total is already
      // 7, the flag stays set and 7 is still stored later.
      if (total == subject->value()) *pending = false;
    };
  };
  writeBacks_.push_back(lumoraTotalImagesGenerated.throttle(kImagesWriteBackInterval, loop_)
                            .sink(store(kImagesKey, &imagesPending_, &lumoraTotalImagesGenerated)));
  writeBacks_.push_back(lumoraTotalVideosGenerated.throttle(kVideosWriteBackInterval, loop_)
                            .sink(store(kVideosKey, &videosPending_, &lumoraTotalVideosGenerated)));
}

void LumoraFeedbackCounters::addImagesGenerated(std::int64_t count) {
  loop_.assertCurrent();
  if (count <= 0) return;
  const std::int64_t total = lumoraTotalImagesGenerated.value() + count;
  if (!throttled_) settings_.set(kImagesKey, foundation::DefaultsValue(total));
  // Set before the send, because the sink skips totals whose flag is clear.
  imagesPending_ = throttled_;
  lumoraTotalImagesGenerated.send(total);
  checkFeedbackPopup();
}

void LumoraFeedbackCounters::incrementVideosGenerated() {
  loop_.assertCurrent();
  const std::int64_t total = lumoraTotalVideosGenerated.value() + 1;
  if (!throttled_) settings_.set(kVideosKey, foundation::DefaultsValue(total));
  videosPending_ = throttled_;
  lumoraTotalVideosGenerated.send(total);
  checkFeedbackPopup();
}

void LumoraFeedbackCounters::checkFeedbackPopup() {
  loop_.assertCurrent();
  if (settings_.boolValue(kShownKey)) return;
  const FeedbackPopupParameters p = parameters_ ? parameters_() : FeedbackPopupParameters{};
  if (!p.canShow) return;
  // One total above its threshold is enough: with 200 and 2, 200 images and 2 videos show nothing,
  // while 201 images or 3 videos do.
  if (lumoraTotalImagesGenerated.value() <= p.imagesToShow && lumoraTotalVideosGenerated.value() <= p.videosToShow) {
    return;
  }
  // Stored before it shows, so a dismissed popup does not come back.
  settings_.set(kShownKey, foundation::DefaultsValue(true));
  std::weak_ptr<LumoraFeedbackCounters*> weak = self_;
  loop_.post([weak] {
    if (auto self = weak.lock(); self && (*self)->presentPopup_) (*self)->presentPopup_();
  });
}

}  // namespace zorb::imagegen
