/*
 * Turns a view's touches into state flags and into events for registered actions. A sequence opens
 * in touchesBegan, which sets tracking_ only on an enabled control; without that flag the other
 * touch handlers return at once, and an end or a cancel clears it. wasInside_ holds the side of
 * the slop border last seen, so a crossing is reported once.
 */
#include "platform/ui/views/control.h"

#include <algorithm>

#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::ui {

namespace {
// Touches may stray this far outside a control and still count as inside.
constexpr double kTouchSlop = 70;
}  // namespace

int Control::addAction(unsigned events, Action action) {
  int id = nextId_++;
  actions_.push_back({id, events, std::move(action)});
  return id;
}

void Control::removeAction(int id) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                [id](const Entry& e) { return e.id == id; }),
                 actions_.end());
}

void Control::sendActions(unsigned events) {
  auto keep = sharedSelf();
  // The loop runs over a copy because an action may add or remove actions, which would invalidate
  // iterators into actions_. An action removed during the pass still runs in it; one added waits
  // for the next event.
  auto copy = actions_;
  for (auto& e : copy) {
    if (e.events & events) e.action(*this);
  }
}

void Control::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  stateDidChange();
}
void Control::setSelected(bool s) {
  if (s == selected_) return;
  selected_ = s;
  stateDidChange();
}
void Control::setHighlighted(bool h) {
  if (h == highlighted_) return;
  highlighted_ = h;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = ControlState::normal;
  if (highlighted_) s |= ControlState::highlighted;
  if (!enabled_) s |= ControlState::disabled;
  if (selected_) s |= ControlState::selected;
  return s;
}

View* Control::hitTest(Point p) {
  View* hit = View::hitTest(p);
  // A disabled control swallows nothing: touches go to what lies beneath.
  if (hit == this && !enabled_) return nullptr;
  return hit;
}

bool Control::allowsAncestorGesture(const GestureRecognizer& g) const {
  // Only a recogniser that needs exactly one tap is turned away; a double tap, a pan or a long
  // press on an ancestor is still allowed.
  auto* tap = dynamic_cast<const TapGestureRecognizer*>(&g);
  return !(tap && tap->numberOfTapsRequired == 1);
}

bool Control::touchInside(const Touch& t) const {
  // Negative insets grow the rectangle: bounds 100 wide starting at 0 accept x from -70 to 170.
  return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(t.location(this));
}

void Control::touchesBegan(const std::vector<Touch*>&) {
  if (!enabled_) return;
  tracking_ = true;
  wasInside_ = true;
  setHighlighted(true);
  sendActions(ControlEvent::touchDown);
}

void Control::touchesMoved(const std::vector<Touch*>& ts) {
  if (!tracking_) return;
  bool inside = touchInside(*ts.front());
  if (inside != wasInside_) {
    // A crossing sends two events, enter or exit first and then the plain drag event below.
    sendActions(inside ? ControlEvent::touchDragEnter : ControlEvent::touchDragExit);
  }
  wasInside_ = inside;
  setHighlighted(inside);
  sendActions(inside ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch*>& ts) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  if (touchInside(*ts.front())) {
    sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
  } else {
    sendActions(ControlEvent::touchUpOutside);
  }
}

void Control::touchesCancelled(const std::vector<Touch*>&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActions(ControlEvent::touchCancel);
}

}  // namespace zorb::ui
