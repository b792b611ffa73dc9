/*
 * Turns a setter's real change into a new drawing generation, so a frame's sketch can tell which
 * subtrees differ. Setters return early on an equal value, then call noteDrawingChange or, for
 * alpha, noteDrawingMove, which both end in stampDrawing. The counters are static and shared by
 * all views: beginDrawingSketch records where a sketch starts, and markDrawingChanges restarts the
 * count behind soleDrawingChange.
 */
#include "platform/ui/views/view_appearance.h"

#include <algorithm>

#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_change_journal.h"

namespace zorb::ui {

View& ViewAppearance::self() { return static_cast<View&>(*this); }
const View& ViewAppearance::self() const { return static_cast<const View&>(*this); }

void ViewAppearance::setAlpha(double a) {
  ZORB_ASSERT_UI_THREAD();
  const double next = std::clamp(a, 0.0, 1.0);
  if (next == alpha_) return;
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteChange(self());
  alpha_ = next;
  noteDrawingMove();
}

void ViewAppearance::setClipsToBounds(bool c) {
  if (c == layer_.masksToBounds) return;
  layer_.masksToBounds = c;
  noteDrawingChange();
}

void ViewAppearance::setContentMode(ContentMode m) {
  if (m == contentMode_) return;
  contentMode_ = m;
  noteDrawingChange();
}

void ViewAppearance::noteSubtreeDrawingChange() {
  noteDrawingChange();
  for (const auto& sub : self().subviews()) sub->noteSubtreeDrawingChange();
}

ViewAppearance::~ViewAppearance() {
  // Both statics hold raw pointers, which would dangle once the view is gone.
  if (isPolled_) std::erase(polled_, this);
  if (soleChange_ == this) soleChange_ = nullptr;
}

void ViewAppearance::pollDrawing() {
  if (isPolled_) return;
  isPolled_ = true;
  polled_.push_back(this);
}

void ViewAppearance::pollDrawingChanges() {
  for (ViewAppearance* view : polled_) {
    if (view->self().drawingChangedSincePoll()) view->noteDrawingChange();
  }
}

void ViewAppearance::beginDrawingSketch() {
  // Polled before the generation is recorded, so changes found here do not count as newer than the
  // sketch.
  pollDrawingChanges();
  sketchedGeneration_ = generations_;
}

void ViewAppearance::noteDrawingChange() { stampDrawing(true); }

void ViewAppearance::noteDrawingMove() { stampDrawing(false); }

const View* ViewAppearance::soleDrawingChange() {
  // With the mark at 10 and generations at 12, the sole view needs 2 stamps; another view's stamp
  // or construction leaves it short.
  if (!soleChange_ || soleChanges_ != generations_ - markedGeneration_) return nullptr;
  return &soleChange_->self();
}

void ViewAppearance::markDrawingChanges() {
  markedGeneration_ = generations_;
  soleChange_ = nullptr;
  soleChanges_ = 0;
}

void ViewAppearance::stampDrawing(bool look) {
  const std::uint64_t next = ++generations_;
  if (next == markedGeneration_ + 1) soleChange_ = this;
  if (soleChange_ == this) ++soleChanges_;
  drawingGeneration_ = next;
  ownDrawingGeneration_ = next;
  if (look) lookGeneration_ = next;
  // Stops at an ancestor already stamped since the sketch began: with the sketch at 20, a first
  // change stamps the path 21, and a second gives the view 22 but leaves its parent at 21.
  for (View* v = self().superview(); v && v->drawingGeneration_ <= sketchedGeneration_; v = v->superview()) {
    v->drawingGeneration_ = next;
  }
}

Color ViewAppearance::tintColor() const {
  for (const View* v = &self(); v; v = v->superview()) {
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::system(SystemColor::systemBlue);
}

void ViewAppearance::setTintColor(std::optional<Color> c) {
  if (c == tintColor_) return;
  tintColor_ = std::move(c);
  noteDrawingChange();
}

void ViewAppearance::setBackgroundColor(const std::optional<Color>& c) {
  if (c == backgroundColor_) return;
  if (ViewChangeJournal::listening()) ViewChangeJournal::noteChange(self());
  backgroundColor_ = c;
  noteDrawingChange();
}

}  // namespace zorb::ui
