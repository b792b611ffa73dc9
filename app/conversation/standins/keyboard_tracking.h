// KeyboardTracking: the keyboard changes the composer's keyboard tracking
// passes on, and whether the composer's own keyboard is up. Stands in for
// the composer's keyboard-tracking model here; the composer's model
// replaces this header. `WindowKeyboardFeed` fills it from a window's
// keyboard, the one keyboard of a screen without the composer's tracking.
//
// Main loop only.
//
//   auto keyboard = std::make_shared<KeyboardTracking>();
//   WindowKeyboardFeed feed(window, keyboard);
#pragma once

#include <memory>

#include "app/ui/keyboard_observer.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

struct KeyboardTracking {
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByObservedKeyboard;
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByOtherKeyboard;
  runtime::CurrentValueSubject<bool> keyboardPresentedByObservedKeyboard{false};
};

// Passes every keyboard change of `window` on as the observed keyboard's,
// for as long as it lives; the window must outlive it.
class WindowKeyboardFeed {
 public:
  WindowKeyboardFeed(ui::Window& window, std::shared_ptr<KeyboardTracking> tracking)
      : observer_(window, [weak = std::weak_ptr<KeyboardTracking>(tracking)](const appui::KeyboardObserver::Info& info) {
          auto t = weak.lock();
          if (!t) return;
          using Event = appui::KeyboardObserver::Event;
          if (info.event == Event::willShow && !t->keyboardPresentedByObservedKeyboard.value()) {
            t->keyboardPresentedByObservedKeyboard.send(true);
          }
          if (info.event == Event::willHide && t->keyboardPresentedByObservedKeyboard.value()) {
            t->keyboardPresentedByObservedKeyboard.send(false);
          }
          t->infoChangedByObservedKeyboard.send(info);
        }) {}

 private:
  appui::KeyboardObserver observer_;
};

}  // namespace zorb::conversation
