// KeyboardObserver: turns the window's six keyboard notifications into one
// value, Info, handed to a change handler once per notification.
//
// Lives on the main loop. The registration lasts as long as the observer;
// the window must outlive it. Handlers that refer back to their owner hold
// it weakly.
//
//   KeyboardObserver observer(*window, [weak](const KeyboardObserver::Info& info) { ... });
#pragma once

#include <functional>

#include "platform/ui/views/window.h"

namespace zorb::appui {

class KeyboardObserver {
 public:
  using Event = ui::KeyboardEvent;
  struct Info {
    int animationCurve = 0;
    double animationDuration = 0;
    bool isLocal = true;  // the window only reports this app's keyboard
    ui::Rect beginFrame;
    ui::Rect endFrame;
    Event event = Event::willShow;
  };

  KeyboardObserver(ui::Window& window, std::function<void(const Info&)> changeHandler);
  KeyboardObserver(const KeyboardObserver&) = delete;
  KeyboardObserver& operator=(const KeyboardObserver&) = delete;

 private:
  std::function<void(const Info&)> changeHandler_;
  ui::ObserverToken token_;
};

}  // namespace zorb::appui
