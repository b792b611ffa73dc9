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

LumoraFeedbackCounters::~LumoraFeedbackCounters() { self_.reset(); }

void LumoraFeedbackCounters::addImagesGenerated(std::int64_t count) {
  if (count <= 0) return;
  const std::int64_t total = lumoraTotalImagesGenerated.value() + count;
  settings_.set(kImagesKey, foundation::DefaultsValue(total));
  lumoraTotalImagesGenerated.send(total);
  checkFeedbackPopup();
}

void LumoraFeedbackCounters::incrementVideosGenerated() {
  const std::int64_t total = lumoraTotalVideosGenerated.value() + 1;
  settings_.set(kVideosKey, foundation::DefaultsValue(total));
  lumoraTotalVideosGenerated.send(total);
  checkFeedbackPopup();
}

void LumoraFeedbackCounters::checkFeedbackPopup() {
  if (settings_.boolValue(kShownKey)) return;
  const FeedbackPopupParameters p = parameters_ ? parameters_() : FeedbackPopupParameters{};
  if (!p.canShow) return;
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
