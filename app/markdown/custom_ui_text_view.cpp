#include "app/markdown/custom_ui_text_view.h"

#include <algorithm>

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

using ui::AttributedString;
using ui::TextRange;

double CustomUITextView::now() const { return window() ? window()->timeline().now() : 0; }

void CustomUITextView::updateAttributedText(const AttributedString& next) {
  const std::u16string& shown = text_.utf16();
  const std::u16string& wanted = next.utf16();
  size_t common = 0;
  while (common < shown.size() && common < wanted.size() && shown[common] == wanted[common]) ++common;

  AttributedString updated = text_.substring({0, common});
  updated.append(next.substring({common, wanted.size() - common}));
  // Ranges that started beyond the kept beginning are gone with their text.
  std::erase_if(animatedRanges, [common](const AnimatedRange& a) { return a.range.location >= common; });
  for (AnimatedRange& a : animatedRanges) a.range.length = std::min(a.range.length, common - a.range.location);
  if (wanted.size() > common) animatedRanges.push_back({{common, wanted.size() - common}, now()});
  setAttributedText(std::move(updated));

  if (!animatedRanges.empty() && window() && !(link_ && link_->isRunning())) {
    link_ = ui::DisplayLink::make<CustomUITextView>(
        window()->timeline(), std::static_pointer_cast<CustomUITextView>(sharedSelf()),
        [](CustomUITextView& view, double) { view.step(); });
    link_->start();
  }
}

void CustomUITextView::step() {
  double t = now();
  std::erase_if(animatedRanges, [&](const AnimatedRange& a) { return t - a.startTime >= animationDuration; });
  if (animatedRanges.empty() && link_) {
    link_->invalidate();
    link_ = nullptr;
  }
}

AttributedString CustomUITextView::resolvedText() const {
  AttributedString s = AttributedTextView::resolvedText();
  double t = now();
  for (const AnimatedRange& a : animatedRanges) {
    double progress = animationDuration > 0 ? std::clamp((t - a.startTime) / animationDuration, 0.0, 1.0) : 1.0;
    if (progress >= 1) continue;
    s.modifyAttributes(a.range, [progress](ui::TextAttributes& attributes) {
      if (attributes.foregroundColor) attributes.foregroundColor = attributes.foregroundColor->opacity(progress);
    });
  }
  return s;
}

int placeHorizontalRules(ui::AttributedTextView& view, double width) {
  std::vector<TextRange> breaks;
  view.attributedText().enumerateRuns([&](const ui::TextAttributes& attributes, TextRange range) {
    if (attributes.textItemTag == "hr") breaks.push_back(range);
  });
  int number = 0;
  for (TextRange range : breaks) {
    for (const ui::Rect& segment : view.rects(range)) {
      HorizontalRuleView* rule = nullptr;
      for (const auto& sub : view.subviews()) {
        auto* candidate = dynamic_cast<HorizontalRuleView*>(sub.get());
        if (candidate && candidate->number == number) rule = candidate;
      }
      ui::Point centre{width / 2, segment.midY()};
      if (rule) {
        rule->setBounds({0, 0, width, rule->bounds().height()});
        rule->setCenter(centre);
        continue;
      }
      auto added = std::make_shared<HorizontalRuleView>(number);
      added->setFrame({centre.x - width / 2, centre.y - 0.5, width, 1});
      added->backgroundColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.15);
      added->layer().cornerRadius = 0.5;
      view.addSubview(std::move(added));
    }
    ++number;
  }
  return number;
}

}  // namespace zorb::markdown
