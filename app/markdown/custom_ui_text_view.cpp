#include "app/markdown/custom_ui_text_view.h"

#include <algorithm>

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

using ui::AttributedString;
using ui::TextRange;

namespace {

const ui::Color& labelColor() {
  static const ui::Color color = ui::Color::system(ui::SystemColor::label);
  return color;
}

// Every foreground colour in `range` with its opacity replaced by `alpha`
// (the label colour where a run has none).
void setForegroundAlpha(AttributedString& text, TextRange range, double alpha) {
  text.modifyAttributes(range, [alpha](ui::TextAttributes& a) {
    a.foregroundColor = a.foregroundColor.value_or(labelColor()).withAlphaComponent(alpha);
  });
}

std::size_t commonPrefixLength(const std::u16string& a, const std::u16string& b) {
  auto mismatch = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin());
  return static_cast<std::size_t>(mismatch.first - a.begin());
}

}  // namespace

HorizontalRuleView::HorizontalRuleView(int id, const ui::Rect& frame) : View(frame), id(id) {
  backgroundColor = labelColor().withAlphaComponent(0.15);
  ui::Rect b = bounds();
  b.size.height = 1;
  setBounds(b);
  layer().cornerRadius = 0.5;
  setClipsToBounds(true);
}

CustomUITextView::CustomUITextView() = default;

ui::Timeline* CustomUITextView::fadeTimeline() const {
  if (timeline) return timeline;
  return window() ? &window()->timeline() : nullptr;
}

void CustomUITextView::updateAttributedText(AttributedString text) {
  ui::Timeline* clock = fadeTimeline();
  if (!clock) {
    animatedRanges.clear();
    setAttributedText(std::move(text));
    return;
  }
  const std::size_t p = commonPrefixLength(attributedText().utf16(), text.utf16());
  const std::size_t length = text.length();
  AttributedString appended = text.substring({p, length - p});
  const double now = clock->now();

  std::vector<AnimatedRange> kept;
  for (AnimatedRange r : animatedRanges) {
    if (r.range.location >= length) continue;
    r.range.length = std::min(r.range.end(), length) - r.range.location;
    kept.push_back(r);
  }
  if (kept.empty()) {
    kept.push_back({{p, appended.length()}, now});
  } else if (std::size_t e = kept.back().range.end(); e < length) {
    kept.push_back({{e, length - e}, now});
  }
  animatedRanges = std::move(kept);
  setForegroundAlpha(appended, {0, appended.length()}, 0);

  editText([&](AttributedString& storage) {
    storage.deleteCharacters({p, storage.length() - std::min(p, storage.length())});
    storage.append(appended);
  });
  alphaPass(now);
  if (!displayLink_) {
    std::weak_ptr<CustomUITextView> weak = std::static_pointer_cast<CustomUITextView>(sharedSelf());
    displayLink_ = ui::DisplayLink::make<CustomUITextView>(*clock, weak,
                                                           [](CustomUITextView& view, double t) { view.updateAnimation(t); });
    displayLink_->start();
  }
}

void CustomUITextView::alphaPass(double now) {
  editText([&](AttributedString& storage) {
    // Everything before the first fading part has faded in completely.
    if (!animatedRanges.empty() && animatedRanges.front().range.location > 0) {
      setForegroundAlpha(storage, {0, animatedRanges.front().range.location}, 1);
    }
    for (const AnimatedRange& r : animatedRanges) {
      if (r.range.location >= storage.length()) continue;
      const std::size_t end = std::min(r.range.end(), storage.length());
      const double t = std::min((now - r.start) / animationDuration, 1.0);
      const double opacity = 1 - (1 - t) * (1 - t) * (1 - t);
      setForegroundAlpha(storage, {r.range.location, end - r.range.location}, opacity);
    }
  }, false);
}

void CustomUITextView::updateAnimation(double now) {
  alphaPass(now);
  std::erase_if(animatedRanges, [&](const AnimatedRange& r) { return (now - r.start) / animationDuration >= 1; });
  if (animatedRanges.empty() && displayLink_) {
    displayLink_->invalidate();
    displayLink_ = nullptr;
  }
}

void CustomUITextView::layoutHorizontalRules(ui::Size size) {
  setTextContainerSize(size);
  ensureLayout();
  const ui::Point origin = textContainerOrigin();
  int counter = 0;
  attributedText().enumerateRuns([&](const ui::TextAttributes& a, TextRange range) {
    if (a.textItemTag != "hr") return;
    for (const ui::Rect& segment : segmentFrames(range)) {
      const ui::Point center{size.width / 2, origin.y + segment.midY()};
      HorizontalRuleView* rule = nullptr;
      for (const auto& subview : subviews()) {
        auto* candidate = dynamic_cast<HorizontalRuleView*>(subview.get());
        if (candidate && candidate->id == counter) rule = candidate;
      }
      if (rule) {
        rule->setCenter(center);
        ui::Rect b = rule->bounds();
        b.size.width = size.width;
        rule->setBounds(b);
      } else {
        auto made = std::make_shared<HorizontalRuleView>(counter, ui::Rect{0, 0, size.width, 1.5});
        made->setCenter(center);
        addSubview(made);
      }
      ++counter;
    }
  });
}

}  // namespace zorb::markdown
