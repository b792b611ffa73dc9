// What a person can reach in a stack of windows, searched as they see it:
// from the topmost shown window down (a panel's window lies over the app's),
// only views they can touch. Generic over any WindowStack's windows; the
// waiting and the taps stay with the driver that calls these.
//
// Lives on the UI thread, as the windows do.
//
//   if (View* send = reachableInWindows(stack.windows(), byId("send"))) WindowDriver(*send->window()).tap(*send);
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

// The first view matching `query` that a person can touch, in the shown
// windows from the top (with `last`, the last such view of the topmost
// window holding one); null when none. `windows` are back to front.
inline View* reachableInWindows(const std::vector<Window*>& windows, const ViewQuery& query, bool last = false) {
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if ((*w)->isHidden()) continue;
    WindowDriver hands(**w);
    View* shown = nullptr;
    for (View* v : hands.findAll(query)) {
      if (!hands.isHittable(*v)) continue;
      shown = v;
      if (!last) break;
    }
    if (shown) return shown;
  }
  return nullptr;
}

// The text input of the first field matching `field` that a person can
// touch (the field itself, or the first input inside it), in the shown
// windows from the top; null when none.
inline View* reachableTextInput(const std::vector<Window*>& windows, const ViewQuery& field) {
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if ((*w)->isHidden()) continue;
    WindowDriver hands(**w);
    for (View* v : hands.findAll(field)) {
      auto inputs = hands.findAll([](const View& c) { return dynamic_cast<const TextInput*>(&c) != nullptr; }, v);
      if (!inputs.empty() && hands.isHittable(*inputs.front())) return inputs.front();
    }
  }
  return nullptr;
}

// The button holding a visible label titled `title` (a label inside a
// button takes no touch of its own), when a person can touch it; null
// otherwise.
inline View* buttonTitled(const WindowDriver& hands, const std::string& title) {
  for (View* label : hands.findAll(byText(title))) {
    if (!hands.isVisible(*label)) continue;
    for (View* v = label->superview(); v; v = v->superview()) {
      if (v->className() == "Button") return hands.isHittable(*v) ? v : nullptr;
    }
  }
  return nullptr;
}

// Drags the nearest scroll view around `view` a screenful (at most 400
// points) towards it, as a person scrolls to what lies outside the visible
// part; false when no scroll view holds it.
inline bool scrollTowards(WindowDriver& hands, const View& view) {
  for (View* up = view.superview(); up; up = up->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(up);
    if (!scroll) continue;
    const Rect shown = hands.frameInWindow(*scroll);
    const Rect target = hands.frameInWindow(view);
    const double distance = std::min(shown.size.height * 0.6, 400.0);
    const double dy = target.origin.y > shown.origin.y + shown.size.height / 2 ? -distance : distance;
    hands.drag(Point{shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2}, Point{0, dy}, 0.3);
    return true;
  }
  return false;
}

// The controller presented over `controller` or one of its children, the
// topmost (an open sheet); null when nothing is presented.
inline ViewController* topmostPresented(ViewController* controller) {
  if (!controller) return nullptr;
  if (ViewController* presented = controller->presentedViewController()) {
    ViewController* deeper = topmostPresented(presented);
    return deeper ? deeper : presented;
  }
  for (const auto& child : controller->children()) {
    if (ViewController* found = topmostPresented(child.get())) return found;
  }
  return nullptr;
}

}  // namespace zorb::ui
