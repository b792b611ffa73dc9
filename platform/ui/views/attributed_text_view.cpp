#include "platform/ui/views/attributed_text_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

namespace {
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
double ceilPoint(double v) { return std::ceil(v - 1e-9); }
}  // namespace

AttributedTextView::AttributedTextView(const Rect& frame) : View(frame) {}

void AttributedTextView::setAttributedText(AttributedString text) {
  text_ = std::move(text);
  selection_ = selection_.clamped(text_.length());
  textChanged();
}

void AttributedTextView::editText(const std::function<void(AttributedString&)>& edit, bool sizeMayChange) {
  edit(text_);
  selection_ = selection_.clamped(text_.length());
  textChanged(sizeMayChange);
}

void AttributedTextView::textChanged(bool sizeMayChange) {
  layout_.reset();
  if (!sizeMayChange) return;
  measured_.clear();
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void AttributedTextView::setSelectedRange(TextRange range) { selection_ = range.clamped(text_.length()); }

void AttributedTextView::selectAll() {
  if (isSelectable) selection_ = {0, text_.length()};
}

Size AttributedTextView::textContainerSize() const {
  if (containerSize_) return *containerSize_;
  return {std::max(0.0, bounds().width() - textContainerInset.left - textContainerInset.right), kUnlimited};
}

void AttributedTextView::setTextContainerSize(std::optional<Size> size) {
  containerSize_ = size;
  layout_.reset();
}

TextContainer AttributedTextView::container(double width) const {
  TextContainer c;
  c.size = {width, kUnlimited};
  c.lineFragmentPadding = lineFragmentPadding;
  c.defaultFont = font;
  c.layoutDirection = traitCollection().layoutDirection;
  return c;
}

AttributedString AttributedTextView::resolvedText() const {
  AttributedString s = text_;
  TextAttributes defaults;
  defaults.font = font;
  defaults.foregroundColor = textColor;
  s.fillAttributes(defaults, {0, s.length()});
  return s;
}

const TextLayout& AttributedTextView::textLayout() const {
  const TextMeasurer* measurer = &measurerFor(this);
  double width = textContainerSize().width;
  if (!(width > 0)) width = kUnlimited;
  if (!layout_ || layout_->measurer != measurer || layout_->width != width) {
    layout_ = LayoutCache{measurer, width, measurer->layout(resolvedText(), container(width))};
  }
  return layout_->layout;
}

std::vector<Rect> AttributedTextView::segmentFrames(TextRange range) const {
  return textLayout().rects(range.clamped(text_.length()));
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
  if (editMenuProvider) return editMenuProvider(*this, selection_, std::move(suggested));
  return Menu::make("", std::move(suggested));
}

Size AttributedTextView::sizeThatFits(Size size) const {
  const double insetWidth = textContainerInset.left + textContainerInset.right;
  const double insetHeight = textContainerInset.top + textContainerInset.bottom;
  double width = size.width > 0 ? std::max(0.0, size.width - insetWidth) : kUnlimited;
  if (width == 0) width = kUnlimited;
  const TextMeasurer* measurer = &measurerFor(this);
  auto hit = std::find_if(measured_.begin(), measured_.end(),
                          [&](const Measured& m) { return m.measurer == measurer && m.width == width; });
  Size text;
  if (hit != measured_.end()) {
    text = hit->size;
  } else {
    TextLayout layout = measurer->layout(resolvedText(), container(width));
    text = {ceilPoint(layout.size.width), ceilPoint(layout.size.height)};
    if (measured_.size() >= 4) measured_.erase(measured_.begin());
    measured_.push_back({measurer, width, text});
  }
  return {size.width > 0 ? size.width : text.width + insetWidth, text.height + insetHeight};
}

void AttributedTextView::traitCollectionDidChange(const TraitCollection& previous) {
  const TraitCollection now = traitCollection();
  if (!adjustsFontForContentSizeCategory || now.preferredContentSizeCategory == previous.preferredContentSizeCategory) {
    return;
  }
  font = font.forCategory(now.preferredContentSizeCategory);
  editText([&](AttributedString& s) {
    s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
      if (a.font) a.font = a.font->forCategory(now.preferredContentSizeCategory);
    });
  });
}

}  // namespace zorb::ui
