#include "platform/ui/views/attributed_text_view.h"

#include <cmath>
#include <limits>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {

double ceilPoint(double v) { return std::ceil(v - 1e-9); }

bool isWordBreak(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace

AttributedTextView::AttributedTextView(const Rect& frame) : View(frame) {
  auto press = std::make_shared<LongPressGestureRecognizer>();
  press->addAction([this](GestureRecognizer& g) {
    if (g.state() != GestureState::began || !isSelectable) return;
    if (selection_.empty()) selectWord(g.location(this));
    presentEditMenu();
  });
  addGestureRecognizer(std::move(press));
}

void AttributedTextView::setAttributedText(AttributedString text) {
  text_ = std::move(text);
  textDidChange();
}

void AttributedTextView::textDidChange() {
  selection_ = selection_.clamped(text_.length());
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

Size AttributedTextView::containerSize() const {
  if (textContainerSize) return *textContainerSize;
  return {std::max(0.0, bounds().width() - textContainerInset.left - textContainerInset.right),
          std::numeric_limits<double>::infinity()};
}

void AttributedTextView::setSelectedRange(TextRange range) {
  TextRange clamped = range.clamped(text_.length());
  if (clamped == selection_) return;
  selection_ = clamped;
  if (auto d = delegate.lock()) d->didChangeSelection(*this);
}

void AttributedTextView::selectAll() { setSelectedRange({0, text_.length()}); }

void AttributedTextView::selectWord(Point at) {
  auto index = textLayout().characterIndex({at.x - textOrigin().x, at.y - textOrigin().y});
  if (!index) return;
  const std::u16string& units = text_.utf16();
  size_t start = *index, end = *index;
  while (start > 0 && !isWordBreak(units[start - 1])) --start;
  while (end < units.size() && !isWordBreak(units[end])) ++end;
  setSelectedRange({start, end - start});
}

std::shared_ptr<Menu> AttributedTextView::editMenu() {
  std::vector<MenuElement> suggested;
  if (!selection_.empty()) {
    std::weak_ptr<View> weak = sharedSelf();
    suggested.push_back(MenuAction::make("Copy", [weak] {
      auto self = std::static_pointer_cast<AttributedTextView>(weak.lock());
      if (!self || !self->window()) return;
      self->window()->system().pasteboard.setString(self->text_.substring(self->selection_).string());
    }));
  }
  if (auto d = delegate.lock()) {
    if (auto menu = d->editMenu(*this, selection_, suggested)) return menu;
  }
  return Menu::make("", std::move(suggested));
}

bool AttributedTextView::presentEditMenu() {
  if (!isSelectable || !window()) return false;
  window()->system().showMenu(editMenu());
  return true;
}

AttributedString AttributedTextView::resolvedText() const {
  AttributedString s = text_;
  TextAttributes defaults;
  defaults.font = font;
  defaults.foregroundColor = textColor;
  s.fillAttributes(defaults, {0, s.length()});
  return s;
}

TextLayout AttributedTextView::textLayout() const {
  TextContainer container;
  container.size = containerSize();
  container.lineFragmentPadding = lineFragmentPadding;
  container.defaultFont = font;
  container.layoutDirection = traitCollection().layoutDirection;
  return measurerFor(this).layout(resolvedText(), container);
}

std::vector<Rect> AttributedTextView::rects(TextRange range) const {
  TextLayout layout = textLayout();
  std::vector<Rect> out = layout.rects(range);
  // A range of nothing but a line separator still lies on its line.
  if (out.empty() && !range.empty()) {
    if (auto line = layout.lineIndex(range.location)) {
      const Rect& r = layout.lines[*line].rect;
      out.push_back({r.maxX(), r.minY(), 0, r.height()});
    }
  }
  for (Rect& r : out) r = r.offsetBy(textOrigin().x, textOrigin().y);
  return out;
}

Size AttributedTextView::sizeThatFits(Size size) const {
  double width = std::max(0.0, size.width - textContainerInset.left - textContainerInset.right);
  TextContainer container;
  container.size = {width > 0 ? width : std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  container.lineFragmentPadding = lineFragmentPadding;
  container.defaultFont = font;
  TextLayout layout = measurerFor(this).layout(resolvedText(), container);
  double height = text_.empty() ? measurerFor(this).lineMetrics(font).lineHeight() : layout.size.height;
  return {size.width, ceilPoint(height + textContainerInset.top + textContainerInset.bottom)};
}

void AttributedTextView::traitCollectionDidChange(const TraitCollection& previous) {
  ContentSizeCategory now = traitCollection().preferredContentSizeCategory;
  if (!adjustsFontForContentSizeCategory || now == previous.preferredContentSizeCategory) return;
  font = font.forCategory(now);
  text_.modifyAttributes({0, text_.length()}, [now](TextAttributes& a) {
    if (a.font) a.font = a.font->forCategory(now);
  });
  textDidChange();
}

}  // namespace zorb::ui
