/*
 * Implements a one-line field and a wrapped, scrolling text view, which share the steps for
 * starting and ending editing. Text changes invalidate the measured size, and in the text view
 * also request a layout, which updates the content height and then scrolls to the caret. The text
 * view's line layout is a cache filled on demand from const methods, so edits either patch it or
 * mark it stale.
 */
#include "platform/ui/views/text_field.h"

#include <cmath>
#include <limits>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
Size measure(const View& v, const std::string& text, const Font& font, double width) {
  // Empty text is measured as a space so that it still has a line's height.
  AttributedString s(text.empty() ? " " : text);
  TextAttributes a;
  a.font = font;
  s.fillAttributes(a, {0, s.length()});
  Size size = measurerFor(&v).boundingSize(s, width);
  // Rounds up to whole units but forgives float noise: 42.3 becomes 43, while 42.0000000001 stays
  // 42.
  return {std::ceil(size.width - 1e-9), std::ceil(size.height - 1e-9)};
}

// The delegate hears first, then the control's listeners, then the keyboard shows. `control` is
// null for a text view, which is no Control. Text that can only be selected brings up no keyboard.
void beginEditing(View& v, TextInput& input, Control* control) {
  if (auto d = input.inputDelegate.lock()) d->didBeginEditing(v);
  if (control) control->sendActions(ControlEvent::editingDidBegin);
  if (Window* w = v.window(); w && input.isEditable) w->showKeyboard(w->defaultKeyboardHeight);
}

void endEditing(View& v, TextInput& input, Control* control) {
  if (auto d = input.inputDelegate.lock()) d->didEndEditing(v);
  if (control) control->sendActions(ControlEvent::editingDidEnd);
  // The keyboard stays up when the window has a first responder able to hold focus, so it need not
  // hide and show again between fields.
  if (Window* w = v.window(); w && !(w->firstResponder() && w->firstResponder()->canBecomeFirstResponder())) {
    w->hideKeyboard();
  }
}
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame), TextInput(static_cast<View&>(*this)) { pollDrawing(); }

bool TextField::drawingChangedSincePoll() {
  // `drawn_` starts empty, so the first comparison always reports a change.
  if (drawn_ == drawing()) return false;
  drawn_ = drawing();
  return true;
}

void TextField::becameFirstResponder() { beginEditing(*this, *this, this); }
void TextField::resignedFirstResponder() { endEditing(*this, *this, this); }

void TextField::textDidChange() {
  invalidateIntrinsicContentSize();
  sendActions(ControlEvent::editingChanged);
}

void TextField::pressReturn() {
  // A delegate's refusal stops everything here: no event is sent and the field keeps its focus.
  // Without a delegate the key is accepted.
  if (auto d = inputDelegate.lock(); d && !d->shouldReturn(*this)) return;
  sendActions(ControlEvent::editingDidEndOnExit);
  if (returnKeyEndsEditing) resignFirstResponder();
}

Size TextField::sizeThatFits(Size) const {
  // The offered size is ignored: one line has no width limit. The placeholder sets the size until
  // there is text.
  Size s = measure(*this, text().empty() ? placeholder : text(), font,
                   std::numeric_limits<double>::infinity());
  return {s.width + textInsets.horizontal(), s.height + textInsets.vertical()};
}

void TextField::touchesEnded(const std::vector<Touch*>& touches) {
  Control::touchesEnded(touches);
  // Only a touch lifted inside the field starts editing; one dragged out does nothing.
  if (!isFirstResponder() && !touches.empty() && bounds().contains(touches.front()->location(this))) {
    if (auto d = inputDelegate.lock(); d && !d->shouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

TextView::TextView(const Rect& frame) : ScrollView(frame), TextInput(static_cast<View&>(*this)) { pollDrawing(); }

bool TextView::drawingChangedSincePoll() {
  // The text and the selection note their own changes (TextInput).
  if (drawn_ == drawing()) return false;
  drawn_ = drawing();
  return true;
}

void TextView::becameFirstResponder() { beginEditing(*this, *this, nullptr); }
void TextView::resignedFirstResponder() { endEditing(*this, *this, nullptr); }

void TextView::textDidChange() {
  linesStale_ = true;
  scrollToCaret_ = true;
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void TextView::textDidReplace(const TextReplacement& edit) {
  // The edit can be applied only to lines that match the text before it. Stale lines are left for
  // linesAt to rebuild whole.
  if (!linesStale_) lines_.replaced(text(), edit);
  scrollToCaret_ = true;
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void TextView::selectionDidChange() {
  scrollToCaret_ = true;
  setNeedsLayout();
}

double TextView::textWidth(double width) const {
  // With no side insets and a padding of 5, a width of 200 leaves 190. A width of 10 or less
  // leaves nothing to wrap in and counts as unlimited.
  double inner = width - textContainerInset.horizontal() - 2 * lineFragmentPadding;
  return inner <= 0 ? std::numeric_limits<double>::infinity() : inner;
}

// Font, width and measurer can change without notice, so they are checked at each call. The result
// refers to the one kept layout, which a later call at another width replaces.
const TextViewLayout& TextView::linesAt(double width) const {
  const TextMeasurer& measurer = measurerFor(this);
  if (linesStale_ || !lines_.matches(font, width, measurer)) {
    lines_.reset(text(), font, width, measurer);
    linesStale_ = false;
  }
  return lines_;
}

const TextViewLayout& TextView::lines() const { return linesAt(textWidth(bounds().width())); }

Point TextView::textOrigin() const { return {textContainerInset.left + lineFragmentPadding, textContainerInset.top}; }

Size TextView::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  const double inner = textWidth(width);
  // The kept lines answer for their own width; another width is measured
  // on its own, leaving them as they are.
  double height = 0;
  // The finite test matters for a view with no width yet: both inner widths are then infinite and
  // would compare as equal.
  if (std::isfinite(inner) &&
      (inner == textWidth(bounds().width()) || (!linesStale_ && lines_.matches(font, inner, measurerFor(this))))) {
    height = std::ceil(linesAt(inner).height() - 1e-9);
  } else {
    height = measure(*this, text(), font, inner).height;
  }
  return {width, height + textContainerInset.vertical()};
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  Size s = sizeThatFits({bounds().width(), 0});
  // Set before scrolling, so the content already has its new height when the caret is brought into
  // view.
  setContentSize({bounds().width(), s.height});
  if (scrollToCaret_ && isFirstResponder() && s.height > bounds().height()) {
    // The caret's line with the inset below it, as the text ends.
    Rect caret = caretRect();
    caret.size.height += textContainerInset.bottom;
    scrollRectToVisible(caret, false);
  }
  // Cleared even when nothing scrolled, so a later layout does not pull the user back to the caret
  // after they scroll away.
  scrollToCaret_ = false;
}

Rect TextView::caretRect() const {
  const Point origin = textOrigin();
  // The lines count from the text's own corner, so the caret is shifted by the inset and padding.
  return lines().caret(selectedRange().location).offsetBy(origin.x, origin.y);
}

void TextView::touchesEnded(const std::vector<Touch*>& touches) {
  if (!isFirstResponder() && !touches.empty() && bounds().contains(touches.front()->location(this))) {
    if (auto d = inputDelegate.lock(); d && !d->shouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

}  // namespace zorb::ui
