/*
 * Takes in toast messages and drags and keeps the one toast's state up to date, calling the change
 * callback after each step. Delayed steps are posted on the timeline and reach the state through a
 * weak pointer, so the state may go away before they run.
 */
#include "app/imagegen/library/image_tab_toasts.h"

#include <cmath>

#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

using Kind = LumoraToastMessage::Kind;

ImageTabToasts::ImageTabToasts(ui::Timeline& timeline) : timeline_(timeline) {}

double ImageTabToasts::displayTime(const LumoraToastMessage& message) {
  if (message.overrideShowDuration) return *message.overrideShowDuration;
  if (!message.kind) return 6;
  switch (*message.kind) {
    case Kind::rateLimitImage:
    case Kind::rateLimitVideo: return 15;
    case Kind::success: return 2;
    case Kind::loadingMediaPost: return 10;
    case Kind::quickFailure: return 3;
  }
  return 6;
}

double ImageTabToasts::baseSpacing(std::optional<Kind> kind) { return kind == Kind::loadingMediaPost ? 8 : 9; }

void ImageTabToasts::receive(const std::optional<LumoraToastMessage>& message) {
  ZORB_ASSERT_UI_THREAD();
  // Cleared for every value, so that a new toast does not appear where the last one was dragged.
  state_->dragOffset = 0;
  if (!message) {
    state_->errorMessage.reset();
    state_->changed();
    return;
  }
  // A dropped notice leaves the recorded time alone, so the wait is not prolonged by repeats:
  // after one shown at 0 s, those at 10 s and 19 s are dropped and one at 21 s is shown.
  if (message->kind == Kind::rateLimitImage) {
    const double now = timeline_.now();
    if (!state_->rateLimitImageLastDate) {
      state_->rateLimitImageLastDate = now;
    } else if (now - *state_->rateLimitImageLastDate > kRateLimitImageDebounce) {
      state_->rateLimitImageLastDate.reset();
    } else {
      state_->changed();  // the offset may have moved
      return;
    }
  }
  std::weak_ptr<State> weak = state_;
  if (message->kind == Kind::loadingMediaPost) {
    timeline_.post(kLoadingShowDelay, [weak, shown = *message] {
      if (auto state = weak.lock()) {
        state->errorMessage = shown;
        state->changed();
      }
    });
  } else {
    state_->errorMessage = *message;
  }
  state_->changed();
  // The time counts from receipt, not from appearance: a loading notice shown after 0.3 s with the
  // usual 10 s is up for 9.7 s.
  timeline_.post(displayTime(*message), [weak, text = message->message] {
    auto state = weak.lock();
    if (!state || !state->errorMessage || state->errorMessage->message != text) return;
    state->errorMessage.reset();
    state->changed();
  });
}

// The sink holds this object by plain pointer, so the subscription must end before the object
// does.
runtime::Cancellable ImageTabToasts::listen(
    runtime::PassthroughSubject<std::optional<LumoraToastMessage>>& channel) {
  return channel.sink([this](const std::optional<LumoraToastMessage>& message) { receive(message); });
}

void ImageTabToasts::dragChanged(double translation) {
  ZORB_ASSERT_UI_THREAD();
  // Upward movement is damped by a square root: a translation of -16 gives an offset of -4.
  state_->dragOffset = translation >= 0 ? translation : -std::sqrt(-translation);
  state_->changed();
}

void ImageTabToasts::dragEnded(double translation) {
  ZORB_ASSERT_UI_THREAD();
  if (translation > kDismissDragDistance) {
    state_->errorMessage.reset();
    // The offset stays at the point of release; the next received value sets it back to 0.
    state_->dragOffset = translation;
  } else {
    state_->dragOffset = 0;
  }
  state_->changed();
}

}  // namespace zorb::imagegen
