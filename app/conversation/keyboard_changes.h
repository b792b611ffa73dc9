// KeyboardChanges: the keyboard changes the conversation screen follows:
// those of the composer's own keyboard and of any other, and whether the
// composer's keyboard is up. It is this layer's view of the composer's
// keyboard tracking (`input::KeyboardTrackingViewModel` in app/input, which
// derives from it and tells the two keyboards apart). `WindowKeyboardFeed`
// fills one from a window's keyboard alone, every change counted as the
// composer's, for a screen without the composer.
//
// Main loop only.
//
//   auto keyboard = std::make_shared<KeyboardChanges>();
//   WindowKeyboardFeed feed(window, keyboard);
#pragma once

#include <memory>

#include "app/ui/keyboard_observer.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

struct KeyboardChanges {
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByObservedKeyboard;
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByOtherKeyboard;
  runtime::CurrentValueSubject<bool> keyboardPresentedByObservedKeyboard{false};
};

// Passes every keyboard change of `window` on as the observed keyboard's,
// for as long as it lives; the window must outlive it.
class WindowKeyboardFeed {
 public:
  WindowKeyboardFeed(ui::Window& window, std::shared_ptr<KeyboardChanges> tracking)
      : observer_(window, [weak = std::weak_ptr<KeyboardChanges>(tracking)](const appui::KeyboardObserver::Info& info) {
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
