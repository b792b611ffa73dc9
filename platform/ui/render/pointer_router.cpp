/*
 * Decides at the press whether an alert, a menu or the views own it, and holds to that until the
 * release. Alerts and menus act on the release alone, while the views get the press, moves and
 * release as touches. The window concerned is looked up afresh at the release, so nothing happens
 * if its alert or menu has gone by then.
 */
#include "platform/ui/render/pointer_router.h"

#include "platform/ui/render/system_overlays.h"

namespace zorb::ui {

Window* PointerRouter::windowWithAlert(const WindowStack& stack) {
  auto all = stack.windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!(*it)->isHidden() && !shownAlertButtons(**it).empty()) return *it;
  }
  return nullptr;
}

Window* PointerRouter::windowWithMenu(const WindowStack& stack) {
  auto all = stack.windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!(*it)->isHidden() && openMenuFrame(**it)) return *it;
  }
  return nullptr;
}

PointerRouter::Target PointerRouter::down(Point p) {
  if (pressed_ != Target::none) up(p);
  if (windowWithAlert(stack_)) {
    pressed_ = Target::alert;
  } else if (windowWithMenu(stack_)) {
    pressed_ = Target::menu;
  } else {
    pressed_ = Target::views;
    stack_.touchDown(finger_, p);
  }
  return pressed_;
}

void PointerRouter::move(Point p) {
  if (pressed_ == Target::views) stack_.touchMove(finger_, p);
}

void PointerRouter::up(Point p) {
  const Target pressed = pressed_;
  // Cleared before anything is called, so that an action that leads back into this router finds no
  // press down.
  pressed_ = Target::none;
  switch (pressed) {
    case Target::none:
      return;
    case Target::views:
      stack_.touchUp(finger_, p);
      return;
    case Target::alert:
      if (Window* w = windowWithAlert(stack_)) {
        for (const OverlayButton& button : shownAlertButtons(*w)) {
          if (button.frame.contains(p)) {
            w->system().chooseAlertAction(button.alert, button.title);
            return;
          }
        }
      }
      return;
    case Target::menu:
      if (Window* w = windowWithMenu(stack_)) {
        for (const OverlayButton& row : shownMenuRows(*w)) {
          if (row.frame.contains(p)) {
            w->system().chooseMenuAction(row.title);
            return;
          }
        }
        // The frame is there because windowWithMenu just found it; a release on the card but on no
        // row leaves the menu open.
        if (!openMenuFrame(*w)->contains(p)) w->system().dismissMenu();
      }
      return;
  }
}

}  // namespace zorb::ui
