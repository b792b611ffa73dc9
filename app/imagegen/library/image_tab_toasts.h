// ImageTabToasts: the state behind the image tab's one toast: which message
// is on screen, how far it is dragged, when it hides by itself, and the
// 20-second window in which repeated image rate-limit notices are dropped.
//
// Every value sent on the engine's toast channel goes to `receive`: a
// message replaces the toast on screen (a loading notice after 0.3 s), an
// empty value hides it. Each shown message schedules a check at its display
// time that hides the toast when the toast on screen has the same text;
// checks are never cancelled by later messages. A drag released more than
// 25 points down hides the toast; an upward drag is resisted.
//
// Lives on the main loop; times come from `timeline`. Scheduled steps hold
// the state weakly and do nothing once the owner is gone.
//
//   ImageTabToasts toasts(window->timeline());
//   auto sub = manager.signals().showErrorMessage().sink([&](auto m) { toasts.receive(m); });
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/models/imagegen/lumora_toast_message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

class ImageTabToasts {
 public:
  static constexpr double kRateLimitImageDebounce = 20;
  static constexpr double kLoadingShowDelay = 0.3;
  static constexpr double kDismissDragDistance = 25;

  explicit ImageTabToasts(ui::Timeline& timeline);

  // Seconds a message stays up: its override, else its kind's time.
  static double displayTime(const LumoraToastMessage& message);
  // Points between a toast's icon and its text, before text-size scaling.
  static double baseSpacing(std::optional<LumoraToastMessage::Kind> kind);

  void receive(const std::optional<LumoraToastMessage>& message);
  // Receives every value of the engine's toast channel while the returned
  // subscription lives.
  runtime::Cancellable listen(runtime::PassthroughSubject<std::optional<LumoraToastMessage>>& channel);
  void dragChanged(double translation);
  void dragEnded(double translation);

  const std::optional<LumoraToastMessage>& errorMessage() const { return state_->errorMessage; }
  double dragOffset() const { return state_->dragOffset; }
  // Runs after each change of the toast or its offset (the view redraws).
  void setOnChange(std::function<void()> onChange) { state_->onChange = std::move(onChange); }

 private:
  struct State {
    std::optional<LumoraToastMessage> errorMessage;
    double dragOffset = 0;
    std::optional<double> rateLimitImageLastDate;
    std::function<void()> onChange;
    void changed() const {
      if (onChange) onChange();
    }
  };
  ui::Timeline& timeline_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zorb::imagegen
