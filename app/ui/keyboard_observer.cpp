/*
 * Copies each keyboard notification into an Info for the handler, if there is one.
 */
#include "app/ui/keyboard_observer.h"

namespace zorb::appui {

KeyboardObserver::KeyboardObserver(ui::Window& window, std::function<void(const Info&)> changeHandler)
    : changeHandler_(std::move(changeHandler)) {
  // The callback captures this; token_ is declared after changeHandler_ and so is destroyed before
  // it.
  token_ = window.observeKeyboard([this](const ui::KeyboardNotification& n) {
    if (!changeHandler_) return;
    changeHandler_(Info{n.animationCurve, n.animationDuration, true, n.beginFrame, n.endFrame, n.event});
  });
}

}  // namespace zorb::appui
