// PointerRouter: one finger's presses, moves and releases given to a window
// stack the way the system routes them while it shows an alert or a menu.
// Both are modal: while an alert shows over a shown window, a press goes to
// the alert, and its release over one of the alert's buttons chooses that
// action; while a menu is open, a release on one of its rows chooses it and
// one outside its card closes it. Only with neither showing do the finger's
// events reach the stack's views. What a press went to is kept until its
// release, so that an alert shown mid-drag does not cut the drag in two.
//
// The desktop window and the headless tools both route through it, so that
// neither reaches a view a person could not.
//
// Lives on the main loop; the stack outlives it.
//
//   PointerRouter router(stack, 1);
//   router.down({100, 70});  // the alert's, when one shows
//   router.up({100, 70});    // chooses its button there
#pragma once

#include "platform/ui/core/point.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::ui {

class PointerRouter {
 public:
  // Where a press went.
  enum class Target { none, views, alert, menu };

  PointerRouter(WindowStack& stack, int finger) : stack_(stack), finger_(finger) {}

  // The frontmost shown window of `stack` with an alert up; null when none.
  static Window* windowWithAlert(const WindowStack& stack);
  // The frontmost shown window of `stack` with a menu open; null when none.
  static Window* windowWithMenu(const WindowStack& stack);
  // Whether an alert or a menu shows, so that no touch reaches the views.
  static bool modal(const WindowStack& stack) { return windowWithAlert(stack) || windowWithMenu(stack); }

  // A press at `p`: to the alert, else the menu, else the views. A press
  // while one is down lifts that one first.
  Target down(Point p);
  // Moves the finger; only a press that went to the views hears of it.
  void move(Point p);
  // Lifts the finger at `p`: the alert's button or the menu's row there is
  // chosen, a menu is closed by a release outside it, the views hear the
  // touch end. Nothing when no press is down.
  void up(Point p);
  // Where the press now down went; none when the finger is up.
  Target pressed() const { return pressed_; }

  // A press and release at `p`.
  void tap(Point p) {
    down(p);
    up(p);
  }

 private:
  WindowStack& stack_;
  int finger_;
  Target pressed_ = Target::none;
};

}  // namespace zorb::ui
