/*
 * Attaches gesture recognisers to a view and routes its first-responder requests to its window. A
 * recogniser's back pointer and its place in a view's list change together, while responder state
 * is read from the window each time.
 */
#include "platform/ui/views/view_interaction.h"

#include <algorithm>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

View& ViewInteraction::self() { return static_cast<View&>(*this); }
const View& ViewInteraction::self() const { return static_cast<const View&>(*this); }

void ViewInteraction::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  View* me = &self();
  // The old view lets go first because its removal clears `view_`, which is set again below. The
  // parameter `g` keeps the recogniser alive between the two lists.
  if (g->view_ && g->view_ != me) g->view_->removeGestureRecognizer(g.get());
  g->view_ = me;
  gestures_.push_back(std::move(g));
}

void ViewInteraction::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [g](const auto& x) { return x.get() == g; });
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

bool ViewInteraction::becomeFirstResponder() {
  View& me = self();
  Window* w = me.window();
  if (!w || !me.canBecomeFirstResponder()) return false;
  return w->makeFirstResponder(&me);
}

bool ViewInteraction::resignFirstResponder() {
  Window* w = self().window();
  // Another view's first-responder state is left alone.
  if (!w || w->firstResponder() != &self()) return true;
  return w->makeFirstResponder(nullptr);
}

bool ViewInteraction::isFirstResponder() const {
  Window* w = self().window();
  return w && w->firstResponder() == &self();
}

}  // namespace zorb::ui
