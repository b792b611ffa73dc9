/*
 * Holds the state of one screen and turns outside input into calls on its views, controllers and
 * recognisers. The first finger down fixes the hit view and the arena of recognisers; later touch
 * calls feed that same pair until the last finger goes, while recognisers report back through
 * gestureRecognized and gestureFinished. A keyboard change sets the height, then postKeyboard
 * tells the observers, marks the tree for layout and finishes on the timeline. Callbacks may
 * change the window, so observer and touch delivery loop over copies.
 */
#include "platform/ui/views/window.h"

#include <algorithm>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/hover_gesture_recognizer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

Window::Window(Size screen, EdgeInsets safeArea, Timeline& timeline, TraitCollection traits)
    : View(Rect{0, 0, screen.width, screen.height}),
      timeline_(&timeline),
      safeArea_(safeArea),
      traits_(traits) {
  setIsWindow();
  setLayoutMargins({0, 16, 0, 16});
}

// Tokens and posted keyboard callbacks hold this flag weakly. Clearing it covers a token destroyed
// while the window's members go, when the flag may still exist but the window must not be used.
Window::~Window() { *alive_ = false; }

void Window::setWindowSafeAreaInsets(const EdgeInsets& e) {
  safeArea_ = e;
  setNeedsLayout();
  for (auto& s : subviews()) s->setNeedsLayout();
}

void Window::setWindowTraits(const TraitCollection& t) {
  const bool widthClassChanged = t.horizontalSizeClass != traits_.horizontalSizeClass;
  traits_ = t;
  propagateTraitsChange();
  // A sheet is a card in a regular width and lies at the bottom edge in a
  // compact one.
  if (widthClassChanged && root_) placePresented(*root_);
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  ZORB_ASSERT_UI_THREAD();
  if (root_ && root_->view_) root_->view_->removeFromSuperview();
  root_ = std::move(vc);
  if (!root_) return;
  auto v = root_->viewShared();
  v->setFrame(bounds());
  v->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  insertSubview(v, 0);
}

void Window::layoutSubviews() {
  View::layoutSubviews();
  // Without a root placedSize_ stays as it is, so a root set later still gets its presented
  // controllers placed. With an unchanged size, a layout pass leaves them where they are.
  if (!root_ || bounds().size == placedSize_) return;
  placedSize_ = bounds().size;
  // The root's views first: a screen over a context takes the frame of a
  // view that its controllers place while they lay out.
  if (root_->view_) root_->view_->layoutIfNeeded();
  placePresented(*root_);
}

// Goes through the child controllers first and then along the presentation chain, so a presenter
// is placed before what it presents. A controller presented by a nested child is reached through
// children_.
void Window::placePresented(ViewController& controller) {
  for (const auto& child : controller.children_) placePresented(*child);
  if (!controller.presented_) return;
  controller.presented_->placePresented();
  placePresented(*controller.presented_);
}

ViewController* Window::topViewController() const {
  ViewController* top = root_.get();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

// firstResponder_ changes before either callback, so both already see the new one; the old view is
// told before the new one. Null just resigns. Asking for the current first responder again returns
// early and leaves the reveal revision alone.
bool Window::makeFirstResponder(View* v) {
  if (v == firstResponder_) return true;
  View* old = firstResponder_;
  firstResponder_ = v;
  if (old) old->resignedFirstResponder();
  if (v) v->becameFirstResponder();
  requestFirstResponderReveal();
  return true;
}

void Window::boundsSizeDidChange(Size oldSize) {
  View::boundsSizeDidChange(oldSize);
  if (isKeyboardVisible()) requestFirstResponderReveal();
}

void Window::requestFirstResponderReveal() {
  ++revealRevision_;
  // The scroll views that may have to move lay out again.
  for (View* v = firstResponder_ ? firstResponder_->superview() : nullptr; v; v = v->superview()) {
    if (dynamic_cast<ScrollView*>(v)) v->setNeedsLayout();
  }
}

void Window::viewLeavingWindow(View* v) {
  if (firstResponder_ && firstResponder_->isDescendant(v)) {
    View* old = firstResponder_;
    firstResponder_ = nullptr;
    old->resignedFirstResponder();
  }
  // The flag stops touches to the view while the recognisers in the arena go on. touchView_ stays
  // set, since touchViewHold_ keeps the view alive until the sequence ends.
  if (touchView_ && touchView_->isDescendant(v)) viewTouchesCancelled_ = true;
}

void Window::setEnvironmentValue(const std::string& name, std::any value) {
  environmentValues_[name] = std::move(value);
  ++environmentRevision_;
  // Every view lays out again: the hosting views among them evaluate their
  // trees with the new value.
  setWholeTreeNeedsLayout();
}

void Window::setWholeTreeNeedsLayout() {
  std::vector<View*> pending{this};
  while (!pending.empty()) {
    View* v = pending.back();
    pending.pop_back();
    v->setNeedsLayout();
    for (const auto& child : v->subviews()) pending.push_back(child.get());
  }
}

// --- Keyboard ----------------------------------------------------------------

Rect Window::keyboardFrame() const {
  const Rect& b = bounds();
  return {0, b.height() - keyboardHeight_, b.width(), keyboardHeight_};
}

// keyboardHeight_ must already hold the new height, as observers and layout may read it from here
// on. The will event and willChangeFrame go out at once, the did event and didChangeFrame after
// `duration`. A later change does not withdraw a pending did pair, so a show followed quickly by a
// hide still delivers both.
void Window::postKeyboard(KeyboardEvent will, KeyboardEvent did, Rect begin, Rect end,
                          double duration) {
  KeyboardNotification n{will, begin, end, duration, 7};
  auto deliver = [this](const KeyboardNotification& note) {
    // The copy keeps the loop valid when an observer subscribes or unsubscribes. The count test
    // skips one removed earlier in the round; one added now waits for the next delivery.
    auto observers = keyboardObservers_;
    for (auto& [id, fn] : observers) {
      if (keyboardObservers_.count(id)) fn(note);
    }
  };
  deliver(n);
  KeyboardNotification changed = n;
  changed.event = KeyboardEvent::willChangeFrame;
  deliver(changed);
  requestFirstResponderReveal();
  // Every view lays out again: any of them may hang from the keyboard's
  // layout guide, however deep it lies.
  setWholeTreeNeedsLayout();
  std::weak_ptr<bool> alive = alive_;
  timeline_->post(duration, [this, alive, n, did, deliver] {
    if (auto a = alive.lock(); !a || !*a) return;
    KeyboardNotification done = n;
    done.event = did;
    deliver(done);
    done.event = KeyboardEvent::didChangeFrame;
    deliver(done);
  });
}

void Window::showKeyboard(double height, double duration) {
  Rect begin = keyboardFrame();
  // From hidden, the keyboard comes in from just below the window: with a window 844 high and a
  // keyboard of 336 it begins at y 844 and ends at y 508. A visible one begins at its present
  // frame.
  if (keyboardHeight_ <= 0) begin = {0, bounds().height(), bounds().width(), height};
  keyboardHeight_ = height;
  postKeyboard(KeyboardEvent::willShow, KeyboardEvent::didShow, begin, keyboardFrame(), duration);
}

void Window::hideKeyboard(double duration) {
  if (keyboardHeight_ <= 0) return;
  Rect begin = keyboardFrame();
  keyboardHeight_ = 0;
  // Keeps the old height, so the keyboard leaves at full size, although keyboardFrame() already
  // reports a height of zero.
  Rect end{0, bounds().height(), bounds().width(), begin.height()};
  postKeyboard(KeyboardEvent::willHide, KeyboardEvent::didHide, begin, end, duration);
}

ObserverToken Window::observeKeyboard(std::function<void(const KeyboardNotification&)> fn) {
  // Ids come from one counter shared with the layout observers and count upwards, so an old token
  // does not remove a later subscription.
  int id = nextObserver_++;
  keyboardObservers_[id] = std::move(fn);
  std::weak_ptr<bool> alive = alive_;
  return ObserverToken([this, alive, id] {
    if (auto a = alive.lock(); a && *a) keyboardObservers_.erase(id);
  });
}

ObserverToken Window::observeLayoutPasses(std::function<void()> fn) {
  int id = nextObserver_++;
  layoutObservers_[id] = std::move(fn);
  std::weak_ptr<bool> alive = alive_;
  return ObserverToken([this, alive, id] {
    if (auto a = alive.lock(); a && *a) layoutObservers_.erase(id);
  });
}

// Unlike keyboard delivery, nothing is checked again between calls: an observer removed by an
// earlier one in the round still runs once more.
void Window::noteLayoutPass() {
  if (layoutObservers_.empty()) return;
  // A copy: an observer may end its own or another's subscription.
  std::vector<std::function<void()>> observers;
  observers.reserve(layoutObservers_.size());
  for (const auto& [id, fn] : layoutObservers_) observers.push_back(fn);
  for (const auto& fn : observers) fn();
}

// --- Touches -------------------------------------------------------------------
//
// One touch sequence runs from the first finger down to the last finger up.
// Its gesture recognisers are those on the hit view and its ancestors; they
// see every touch first. The hit view gets the touches too until a gesture
// that cancels touches in view is recognised.

void Window::touchDown(int id, Point p, TouchSource source) {
  ZORB_ASSERT_UI_THREAD();
  Touch& t = touches_[id];
  t = Touch{id, TouchPhase::began, p, p, timeline_->now(), 1, nullptr, this};
  // Later fingers join the first one's view and arena wherever they land; a new hit test waits
  // until all fingers are up.
  bool first = touches_.size() == 1;
  if (first) {
    arena_.clear();
    viewTouchesCancelled_ = false;
    View* hit = hitTest(p);
    touchView_ = hit;
    touchViewHold_ = hit ? hit->sharedSelf() : nullptr;
    for (View* v = hit; v; v = v->superview()) {
      for (auto& g : v->gestureRecognizers()) {
        if (v != hit && !hit->allowsAncestorGesture(*g)) continue;
        if (source == TouchSource::wheel && !g->followsWheel) continue;
        // A recogniser that is disabled or not back in the possible state sits out the whole
        // sequence.
        if (g->isEnabled && g->state() == GestureState::possible) arena_.push_back(g);
      }
    }
  }
  t.view = touchView_;
  for (auto& g : std::vector(arena_)) {
    if (!g->isTerminal()) g->touchesBegan(one(t));
  }
  // Tested after the recognisers ran, since one of them may just have been recognised and
  // cancelled the view's touches.
  if (touchView_ && !viewTouchesCancelled_) touchView_->touchesBegan(one(t));
}

void Window::touchMove(int id, Point p) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  Touch& t = it->second;
  t.previousLocationInWindow = t.locationInWindow;
  t.locationInWindow = p;
  t.phase = TouchPhase::moved;
  t.timestamp = timeline_->now();
  for (auto& g : std::vector(arena_)) {
    if (!g->isTerminal()) g->touchesMoved(one(t));
  }
  if (touchView_ && !viewTouchesCancelled_) touchView_->touchesMoved(one(t));
}

void Window::touchUp(int id, Point p) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  Touch& t = it->second;
  t.previousLocationInWindow = t.locationInWindow;
  t.locationInWindow = p;
  t.phase = TouchPhase::ended;
  t.timestamp = timeline_->now();
  for (auto& g : std::vector(arena_)) {
    if (!g->isTerminal()) g->touchesEnded(one(t));
  }
  if (touchView_ && !viewTouchesCancelled_) touchView_->touchesEnded(one(t));
  // Erased after delivery: while the touch is in touches_, gestureFinished holds back the resets
  // of the arena and gestureRecognized can still cancel the view's touches.
  touches_.erase(id);
  endSequenceIfIdle();
}

void Window::touchCancel(int id) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  Touch& t = it->second;
  t.phase = TouchPhase::cancelled;
  for (auto& g : std::vector(arena_)) {
    if (!g->isTerminal()) g->touchesCancelled(one(t));
  }
  if (touchView_ && !viewTouchesCancelled_) touchView_->touchesCancelled(one(t));
  touches_.erase(id);
  endSequenceIfIdle();
}

// A recogniser that is not terminal yet keeps its state beyond the sequence. When it finishes
// later, gestureFinished finds no touches, or finds it outside the arena, and resets it at once.
void Window::endSequenceIfIdle() {
  if (!touches_.empty()) return;
  for (auto& g : arena_) {
    if (g->isTerminal()) g->reset();
  }
  arena_.clear();
  touchView_ = nullptr;
  touchViewHold_.reset();
}

void Window::gestureRecognized(GestureRecognizer& winner) {
  for (auto& g : std::vector(arena_)) {
    if (g.get() == &winner || g->isTerminal()) continue;
    // Consent from either side is enough for both to go on.
    bool together = (winner.shouldRecognizeSimultaneously && winner.shouldRecognizeSimultaneously(*g)) ||
                    (g->shouldRecognizeSimultaneously && g->shouldRecognizeSimultaneously(winner));
    if (together) continue;
    // A gesture waiting for the winner to fail learns through requireToFail.
    bool dependsOnWinner = false;
    for (auto& r : g->requirements_) {
      if (r.lock().get() == &winner) dependsOnWinner = true;
    }
    if (!dependsOnWinner) g->preventedBy(winner);
  }
  if (winner.cancelsTouchesInView && touchView_ && !viewTouchesCancelled_ && !touches_.empty()) {
    // Set before the call, so a recognition from inside touchesCancelled does not cancel a second
    // time. The view hears of all the fingers in one call.
    viewTouchesCancelled_ = true;
    std::vector<Touch*> all;
    for (auto& [id, t] : touches_) all.push_back(&t);
    touchView_->touchesCancelled(all);
  }
}

void Window::gestureFinished(GestureRecognizer& g) {
  // Inside a touch sequence the reset waits for the last finger to lift.
  bool inArena = std::any_of(arena_.begin(), arena_.end(),
                             [&g](const auto& x) { return x.get() == &g; });
  if (!inArena || touches_.empty()) g.reset();
}

// --- Pointer and hardware keys ---------------------------------------------------

void Window::pointerMove(Point p) {
  ZORB_ASSERT_UI_THREAD();
  std::vector<std::shared_ptr<HoverGestureRecognizer>> now;
  for (View* v = hitTest(p); v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers()) {
      if (auto h = std::dynamic_pointer_cast<HoverGestureRecognizer>(g)) now.push_back(h);
    }
  }
  // Exits come before moves, so the hover left behind ends before a new one starts. The static
  // cast needs no check because hovered_ is filled from `now` alone.
  for (auto& weak : std::exchange(hovered_, {})) {
    auto h = std::static_pointer_cast<HoverGestureRecognizer>(weak.lock());
    if (h && std::find(now.begin(), now.end(), h) == now.end()) h->pointerExited();
  }
  for (auto& h : now) hovered_.push_back(h);
  for (auto& h : now) h->pointerMoved(p);
}

void Window::pointerExit() {
  for (auto& weak : std::exchange(hovered_, {})) {
    if (auto h = std::static_pointer_cast<HoverGestureRecognizer>(weak.lock())) h->pointerExited();
  }
}

bool Window::pressKey(const std::string& input, unsigned modifierFlags) {
  ZORB_ASSERT_UI_THREAD();
  for (View* v = firstResponder_; v; v = v->superview()) {
    for (const auto& command : v->keyCommands()) {
      // A match without an action does not take the key; the search goes on up the superviews.
      if (command.input == input && command.modifierFlags == modifierFlags && command.action) {
        command.action();
        return true;
      }
    }
  }
  // Reached when no command ran. With no first responder the cast gives null and the key is not
  // taken; with a text input, insertText decides the result.
  if (auto* input_ = dynamic_cast<TextInput*>(firstResponder_); input_ && modifierFlags == 0) {
    return input_->insertText(input == "\r" ? "\n" : input);
  }
  return false;
}

}  // namespace zorb::ui
