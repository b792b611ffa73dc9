// KeyboardTracking: the keyboard changes the composer's keyboard tracking
// passes on, fed by the window's keyboard. Stands in for the composer's
// keyboard-tracking model here; the composer's model replaces this header.
//
// Main loop only.
#pragma once

#include "app/ui/keyboard_observer.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::conversation {

struct KeyboardTracking {
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByObservedKeyboard;
  runtime::PassthroughSubject<appui::KeyboardObserver::Info> infoChangedByOtherKeyboard;
};

}  // namespace zorb::conversation
