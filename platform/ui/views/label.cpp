#include "platform/ui/views/label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/window.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::ui {

namespace {
const TextMeasurer* gDefault = nullptr;
double ceilToPoint(double v) { return std::ceil(v - 1e-9); }
}  // namespace

const TextMeasurer& defaultTextMeasurer() {
  static const ReferenceTextMeasurer reference;
  return gDefault ? *gDefault : reference;
}

void setDefaultTextMeasurer(const TextMeasurer* m) { gDefault = m; }

const TextMeasurer& measurerFor(const View* view) {
  if (view) {
    if (Window* w = view->window(); w && w->textMeasurer()) return *w->textMeasurer();
  }
  return defaultTextMeasurer();
}

void Label::setText(std::string_view text) { setAttributedText(AttributedString(text)); }

// Each setter keeps the measurements when nothing changes: a declarative
// host configures its labels again on every evaluation, and measuring text
// again (shaping every run) is the most expensive part of a layout pass.
void Label::setAttributedText(AttributedString s) {
  if (s == attributed_) return;
  attributed_ = std::move(s);
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
}

void Label::setFont(Font f) {
  if (f == font_) return;
  font_ = std::move(f);
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int n) {
  if (n == numberOfLines_) return;
  numberOfLines_ = n;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
}

void Label::setLineBreakMode(LineBreakMode m) {
  if (m == lineBreakMode_) return;
  lineBreakMode_ = m;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
}

AttributedString Label::resolvedText() const {
  AttributedString s = attributed_;
  TextAttributes defaults;
  defaults.font = font_;
  defaults.foregroundColor = textColor;
  ParagraphStyle p;
  p.alignment = textAlignment;
  defaults.paragraphStyle = p;
  s.fillAttributes(defaults, {0, s.length()});
  if (linkColor) {
    s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
      if (a.link) a.foregroundColor = *linkColor;
    });
  }
  return s;
}

TextContainer Label::container(Size size) const {
  TextContainer c;
  c.size = size;
  c.maximumNumberOfLines = numberOfLines_;
  c.lineBreakMode = lineBreakMode_;
  c.defaultFont = font_;
  c.layoutDirection = traitCollection().layoutDirection;
  return c;
}

Size Label::sizeThatFits(Size size) const {
  if (attributed_.empty()) return {0, 0};
  double width = size.width > 0 ? size.width : std::numeric_limits<double>::infinity();
  if (numberOfLines_ == 1) width = std::numeric_limits<double>::infinity();
  const TextMeasurer* measurer = &measurerFor(this);
  Size s;
  auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const Measured& m) {
    return m.measurer == measurer && m.width == width;
  });
  if (hit != cache_.end()) {
    s = hit->size;
  } else {
    TextLayout layout = measurer->layout(resolvedText(), container({width, std::numeric_limits<double>::infinity()}));
    s = {ceilToPoint(layout.size.width), ceilToPoint(layout.size.height)};
    if (cache_.size() >= 4) cache_.erase(cache_.begin());
    cache_.push_back({measurer, width, s});
  }
  // A one-line label never asks for more than it was offered.
  if (numberOfLines_ == 1 && size.width > 0 && s.width > size.width) s.width = size.width;
  return s;
}

Size Label::intrinsicContentSize() const {
  double width = numberOfLines_ != 1 && preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0;
  return sizeThatFits({width, 0});
}

TextLayout Label::textLayout() const {
  return measurerFor(this).layout(resolvedText(), container(bounds().size));
}

void Label::traitCollectionDidChange(const TraitCollection& previous) {
  TraitCollection now = traitCollection();
  if (adjustsFontForContentSizeCategory &&
      now.preferredContentSizeCategory != previous.preferredContentSizeCategory) {
    setFont(font_.forCategory(now.preferredContentSizeCategory));
  }
}

}  // namespace zorb::ui
