#include "platform/ui/views/attributed_text_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();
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
  pollDrawing();
}

bool AttributedTextView::drawingChangedSincePoll() {
  // The text, the selection and the container note their own changes.
  if (drawn_ == drawing()) return false;
  drawn_ = drawing();
  return true;
}

void AttributedTextView::setAttributedText(AttributedString text) {
  text_ = std::move(text);
  textChanged();
}

void AttributedTextView::editText(const std::function<void(AttributedString&)>& edit, bool sizeMayChange) {
  edit(text_);
  textChanged(sizeMayChange);
}

void AttributedTextView::textChanged(bool sizeMayChange) {
  selection_ = selection_.clamped(text_.length());
  layout_.reset();
  noteDrawingChange();
  if (!sizeMayChange) return;
  measured_.clear();
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void AttributedTextView::setSelectedRange(TextRange range) {
  const TextRange clamped = range.clamped(text_.length());
  if (clamped == selection_) return;
  selection_ = clamped;
  noteDrawingChange();
  if (auto d = delegate.lock()) d->didChangeSelection(*this);
}

void AttributedTextView::selectAll() {
  if (isSelectable) setSelectedRange({0, text_.length()});
}

void AttributedTextView::selectWord(Point at) {
  const Point origin = textContainerOrigin();
  auto index = textLayout().characterIndex({at.x - origin.x, at.y - origin.y});
  if (!index) return;
  const std::u16string& units = text_.utf16();
  size_t start = *index, end = *index;
  while (start > 0 && !isWordBreak(units[start - 1])) --start;
  while (end < units.size() && !isWordBreak(units[end])) ++end;
  setSelectedRange({start, end - start});
}

Size AttributedTextView::textContainerSize() const {
  if (containerSize_) return *containerSize_;
  return {std::max(0.0, bounds().width() - textContainerInset.left - textContainerInset.right), kUnlimited};
}

void AttributedTextView::setTextContainerSize(std::optional<Size> size) {
  containerSize_ = size;
  layout_.reset();
  noteDrawingChange();
}

TextContainer AttributedTextView::container(double width) const {
  TextContainer c;
  c.size = {width, kUnlimited};
  c.lineFragmentPadding = lineFragmentPadding;
  c.defaultFont = font;
  c.layoutDirection = traitCollection().layoutDirection;
  return c;
}

AttributedTextView::LayoutKey AttributedTextView::layoutKey(double width) const {
  return {&measurerFor(this), width, font, lineFragmentPadding, tintColor(), textColor};
}

AttributedString AttributedTextView::resolvedText() const {
  AttributedString s = text_;
  TextAttributes defaults;
  defaults.font = font;
  defaults.foregroundColor = textColor;
  s.fillAttributes(defaults, {0, s.length()});
  // A link keeps the opacity of its run's own colour (text fading in).
  const Color tint = tintColor();
  s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
    if (a.link) a.foregroundColor = tint.withAlphaComponent(tint.alpha() * (a.foregroundColor ? a.foregroundColor->alpha() : 1));
  });
  return s;
}

const TextLayout& AttributedTextView::textLayout() const {
  double width = textContainerSize().width;
  if (!(width > 0)) width = kUnlimited;
  const LayoutKey key = layoutKey(width);
  if (!layout_ || !(layout_->key == key)) {
    layout_ = LayoutCache{key, key.measurer->layout(resolvedText(), container(width))};
  }
  return layout_->layout;
}

std::vector<Rect> AttributedTextView::segmentFrames(TextRange range) const {
  const TextLayout& layout = textLayout();
  const TextRange clamped = range.clamped(text_.length());
  std::vector<Rect> out = layout.rects(clamped);
  // A range of nothing but a line separator still lies on its line.
  if (out.empty() && !clamped.empty()) {
    if (auto line = layout.lineIndex(clamped.location)) {
      const Rect& r = layout.lines[*line].rect;
      out.push_back({r.maxX(), r.minY(), 0, r.height()});
    }
  }
  return out;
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

Size AttributedTextView::sizeThatFits(Size size) const {
  const double insetWidth = textContainerInset.left + textContainerInset.right;
  const double insetHeight = textContainerInset.top + textContainerInset.bottom;
  double width = size.width > 0 ? std::max(0.0, size.width - insetWidth) : kUnlimited;
  if (width == 0) width = kUnlimited;
  const LayoutKey key = layoutKey(width);
  auto hit = std::find_if(measured_.begin(), measured_.end(), [&](const Measured& m) { return m.key == key; });
  Size text;
  if (hit != measured_.end()) {
    text = hit->size;
  } else {
    if (text_.empty()) {
      text = {0, ceilPoint(key.measurer->lineMetrics(font).lineHeight())};
    } else {
      TextLayout layout = key.measurer->layout(resolvedText(), container(width));
      text = {ceilPoint(layout.size.width), ceilPoint(layout.size.height)};
    }
    if (measured_.size() >= 4) measured_.erase(measured_.begin());
    measured_.push_back({key, text});
  }
  return {size.width > 0 ? size.width : text.width + insetWidth, text.height + insetHeight};
}

void AttributedTextView::didMoveToWindow() {
  // Entering a window is a change from the default text size, which the
  // view's fonts were made at; its traits record no change of their own.
  if (window()) traitCollectionDidChange(TraitCollection{});
}

void AttributedTextView::traitCollectionDidChange(const TraitCollection& previous) {
  const ContentSizeCategory now = traitCollection().preferredContentSizeCategory;
  if (!adjustsFontForContentSizeCategory || now == previous.preferredContentSizeCategory) return;
  font = font.forCategory(now);
  editText([&](AttributedString& s) {
    s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
      if (a.font) a.font = a.font->forCategory(now);
    });
  });
}

}  // namespace zorb::ui
