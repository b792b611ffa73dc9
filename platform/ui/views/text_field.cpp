#include "platform/ui/views/text_field.h"

#include <cmath>
#include <limits>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
Size measure(const View& v, const std::string& text, const Font& font, double width) {
  AttributedString s(text.empty() ? " " : text);
  TextAttributes a;
  a.font = font;
  s.fillAttributes(a, {0, s.length()});
  Size size = measurerFor(&v).boundingSize(s, width);
  return {std::ceil(size.width - 1e-9), std::ceil(size.height - 1e-9)};
}

void beginEditing(View& v, TextInput& input, Control* control) {
  if (auto d = input.inputDelegate.lock()) d->didBeginEditing(v);
  if (control) control->sendActions(ControlEvent::editingDidBegin);
  if (Window* w = v.window(); w && input.isEditable) w->showKeyboard(w->defaultKeyboardHeight);
}

void endEditing(View& v, TextInput& input, Control* control) {
  if (auto d = input.inputDelegate.lock()) d->didEndEditing(v);
  if (control) control->sendActions(ControlEvent::editingDidEnd);
  if (Window* w = v.window(); w && !(w->firstResponder() && w->firstResponder()->canBecomeFirstResponder())) {
    w->hideKeyboard();
  }
}
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame), TextInput(static_cast<View&>(*this)) {}

void TextField::becameFirstResponder() { beginEditing(*this, *this, this); }
void TextField::resignedFirstResponder() { endEditing(*this, *this, this); }

void TextField::textDidChange() {
  invalidateIntrinsicContentSize();
  sendActions(ControlEvent::editingChanged);
}

void TextField::pressReturn() {
  if (auto d = inputDelegate.lock(); d && !d->shouldReturn(*this)) return;
  sendActions(ControlEvent::editingDidEndOnExit);
  if (returnKeyEndsEditing) resignFirstResponder();
}

Size TextField::sizeThatFits(Size) const {
  Size s = measure(*this, text().empty() ? placeholder : text(), font,
                   std::numeric_limits<double>::infinity());
  return {s.width + textInsets.horizontal(), s.height + textInsets.vertical()};
}

void TextField::touchesEnded(const std::vector<Touch*>& touches) {
  Control::touchesEnded(touches);
  if (!isFirstResponder() && !touches.empty() && bounds().contains(touches.front()->location(this))) {
    if (auto d = inputDelegate.lock(); d && !d->shouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

TextView::TextView(const Rect& frame) : ScrollView(frame), TextInput(static_cast<View&>(*this)) {}

void TextView::becameFirstResponder() { beginEditing(*this, *this, nullptr); }
void TextView::resignedFirstResponder() { endEditing(*this, *this, nullptr); }

void TextView::textDidChange() {
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

Size TextView::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : bounds().width();
  double inner = width - textContainerInset.horizontal() - 2 * lineFragmentPadding;
  if (inner <= 0) inner = std::numeric_limits<double>::infinity();
  Size s = measure(*this, text(), font, inner);
  return {width, s.height + textContainerInset.vertical()};
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  Size s = sizeThatFits({bounds().width(), 0});
  setContentSize({bounds().width(), s.height});
}

void TextView::touchesEnded(const std::vector<Touch*>& touches) {
  if (!isFirstResponder() && !touches.empty() && bounds().contains(touches.front()->location(this))) {
    if (auto d = inputDelegate.lock(); d && !d->shouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

}  // namespace zorb::ui
