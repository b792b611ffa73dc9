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

// The smallest scale a label without a minimum shrinks its text to.
constexpr double kSmallestScale = 0.05;

bool fitsWidth(const TextLayout& layout, double width) {
  return !layout.truncated && !layout.wordsSplit &&
         (!(width > 0) || !std::isfinite(width) || layout.size.width <= width + 1e-6);
}

AttributedString scaledText(AttributedString s, double scale) {
  s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
    if (a.font) a.font = a.font->withSize(a.font->pointSize() * scale);
  });
  return s;
}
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
  noteDrawingChange();
}

void Label::setFont(Font f) {
  if (adjustsFontForContentSizeCategory && window()) {
    f = f.forCategory(traitCollection().preferredContentSizeCategory);
  }
  if (f == font_) return;
  font_ = std::move(f);
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

void Label::setNumberOfLines(int n) {
  if (n == numberOfLines_) return;
  numberOfLines_ = n;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

void Label::setLineBreakMode(LineBreakMode m) {
  if (m == lineBreakMode_) return;
  lineBreakMode_ = m;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  if (adjusts == adjustsFontSizeToFitWidth_) return;
  adjustsFontSizeToFitWidth_ = adjusts;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

void Label::setMinimumScaleFactor(double factor) {
  if (factor == minimumScaleFactor_) return;
  minimumScaleFactor_ = factor;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

void Label::setLineSpacing(double spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  invalidateMeasurements();
  invalidateIntrinsicContentSize();
  noteDrawingChange();
}

AttributedString Label::resolvedText() const {
  AttributedString s = attributed_;
  TextAttributes defaults;
  defaults.font = font_;
  defaults.foregroundColor = textColor;
  defaults.paragraphStyle = paragraphDefaults();
  s.fillAttributes(defaults, {0, s.length()});
  if (linkColor) {
    s.modifyAttributes({0, s.length()}, [&](TextAttributes& a) {
      if (a.link) a.foregroundColor = *linkColor;
    });
  }
  return s;
}

ParagraphStyle Label::paragraphDefaults() const {
  ParagraphStyle p;
  p.alignment = textAlignment;
  p.lineSpacing = lineSpacing_;
  return p;
}

TextContainer Label::container(Size size) const {
  TextContainer c;
  c.size = size;
  c.maximumNumberOfLines = numberOfLines_;
  c.lineBreakMode = lineBreakMode_;
  c.defaultFont = font_;
  c.layoutDirection = layoutDirection();
  return c;
}

Size Label::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : std::numeric_limits<double>::infinity();
  if (numberOfLines_ == 1) width = std::numeric_limits<double>::infinity();
  const TextMeasurer* measurer = &measurerFor(this);
  Size s;
  auto end = cache_.begin() + cacheCount_;
  auto hit = std::find_if(cache_.begin(), end, [&](const Measured& m) {
    return m.measurer == measurer && m.width == width;
  });
  if (hit != end) {
    s = hit->size;
  } else {
    // Looked at after the cache, which never holds an empty text's size.
    if (attributed_.empty()) return {0, 0};
    // Several lines shrink to fit the width offered; one line asks for its
    // full width and is cut to the width offered below.
    const Size box{width, std::numeric_limits<double>::infinity()};
    TextLayout layout = fittedLayout(*measurer, box, /*measuring=*/true,
                                     /*fit=*/numberOfLines_ != 1 && std::isfinite(width));
    s = {ceilToPoint(layout.size.width), ceilToPoint(layout.size.height)};
    // Lines wrapped or shrunk to the width offered fit it; rounding up to the
    // pixel must not make them ask for more (a row of such labels would
    // overrun its parent by a pixel each).
    if (std::isfinite(width) && layout.size.width <= width && s.width > width) s.width = width;
    if (cacheCount_ < cache_.size()) {
      cache_[cacheCount_++] = {measurer, width, s};
    } else {
      cache_[cacheNext_] = {measurer, width, s};
      cacheNext_ = static_cast<std::uint8_t>((cacheNext_ + 1) % cache_.size());
    }
  }
  // A one-line label never asks for more than it was offered.
  if (numberOfLines_ == 1 && size.width > 0 && s.width > size.width) s.width = size.width;
  return s;
}

Size Label::intrinsicContentSize() const {
  double width = numberOfLines_ != 1 && preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0;
  return sizeThatFits({width, 0});
}

TextLayout Label::fittedLayout(const TextMeasurer& measurer, Size size, bool measuring, bool fit) const {
  // The defaults the resolved text fills in are the font, the colour and
  // the paragraph style. A text of one run, with the font and the
  // paragraph style as the container's defaults, takes the room its
  // resolved copy takes (colours take none; with one run no runs join as
  // they are filled): measuring reads the label's own text, without the
  // copy, which would read all of each run's attributes.
  const bool direct = measuring && attributed_.runs().size() == 1;
  AttributedString resolved;
  if (!direct) resolved = resolvedText();
  const AttributedString& text = direct ? attributed_ : resolved;
  TextContainer c = container(size);
  c.geometryOnly = measuring;
  if (direct) c.defaultParagraphStyle = paragraphDefaults();
  TextLayout full = measurer.layout(text, c);
  if (!fit || !shrinks() || fitsWidth(full, size.width)) return full;
  const Font font = c.defaultFont;
  auto at = [&](double scale) {
    c.defaultFont = font.withSize(font.pointSize() * scale);
    return measurer.layout(scaledText(text, scale), c);
  };
  double low = std::max(minimumScaleFactor_, kSmallestScale);
  TextLayout best = at(low);
  if (!fitsWidth(best, size.width)) return best;
  // The largest scale that fits, to a hundredth of the font's size.
  double high = 1;
  while (high - low > 0.01) {
    const double mid = (low + high) / 2;
    TextLayout layout = at(mid);
    if (fitsWidth(layout, size.width)) {
      low = mid;
      best = std::move(layout);
    } else {
      high = mid;
    }
  }
  return best;
}

namespace {
// Colours that draw alike may still differ in their system name, which
// the laid-out runs carry.
bool sameColor(const Color& a, const Color& b) { return a == b && a.name() == b.name(); }
}  // namespace

bool Label::Drawn::laidOutFor(const TextMeasurer* m, Size s, const Label& label) const {
  return measurer == m && size == s && textAlignment == label.textAlignment && direction == label.layoutDirection() &&
         sameColor(textColor, label.textColor) && linkColor.has_value() == label.linkColor.get().has_value() &&
         (!linkColor || sameColor(*linkColor, *label.linkColor));
}

const TextLayout& Label::textLayout() const {
  const TextMeasurer* measurer = &measurerFor(this);
  const Size size = bounds().size;
  if (!drawn_ || !drawn_->laidOutFor(measurer, size, *this)) {
    drawn_.reset();
    drawn_.emplace(Drawn{measurer, size, textColor, linkColor, textAlignment, layoutDirection(),
                         fittedLayout(*measurer, size)});
  }
  return drawn_->layout;
}

void Label::traitCollectionDidChange(const TraitCollection& previous) {
  TraitCollection now = traitCollection();
  if (adjustsFontForContentSizeCategory &&
      now.preferredContentSizeCategory != previous.preferredContentSizeCategory) {
    setFont(font_.forCategory(now.preferredContentSizeCategory));
  }
}

void Label::didMoveToWindow() {
  if (adjustsFontForContentSizeCategory && window()) setFont(font_);
}

}  // namespace zorb::ui
