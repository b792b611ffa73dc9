// CustomUITextView: the text view behind reply text. Streamed text that
// extends what is shown is applied by keeping the common beginning and
// appending only the rest, which fades in over `animationDuration` driven
// by a display link; thematic breaks in the text (runs tagged "hr") get a
// thin rule view laid across the text. HorizontalRuleView is that rule.
//
// Lives on the main loop; must be owned by a shared pointer (the display
// link holds it weakly). Fades run on `timeline`, or the window's when none
// is set; without either, new text shows at once.
//
//   auto view = std::make_shared<CustomUITextView>();
//   view->setAttributedText(AttributedString("Hello"));
//   view->updateAttributedText(AttributedString("Hello world"));   // " world" fades in
//   view->layoutHorizontalRules({320, 200});
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/timeline.h"

namespace zorb::markdown {

class HorizontalRuleView : public ui::View {
 public:
  // A rule 1 point high whatever the frame's height, in the label colour at
  // 15 %, with rounded ends.
  HorizontalRuleView(int id, const ui::Rect& frame);
  std::string className() const override { return "HorizontalRuleView"; }
  const int id;
};

class CustomUITextView : public ui::AttributedTextView {
 public:
  struct AnimatedRange {
    ui::TextRange range;
    double start = 0;  // timeline seconds
  };

  CustomUITextView();
  std::string className() const override { return "CustomUITextView"; }

  // The parts of the text still fading in, in text order.
  std::vector<AnimatedRange> animatedRanges;
  double animationDuration = 0.5;
  ui::Timeline* timeline = nullptr;

  // Shows `text`, keeping the longest common beginning of the shown and the
  // new plain text and fading in what follows it.
  virtual void updateAttributedText(ui::AttributedString text);
  // One display-link step at `now`: recolours the fading parts and drops
  // those that are complete; the link stops when none is left.
  void updateAnimation(double now);
  bool isFading() const { return displayLink_ != nullptr; }

  // Lays the text out for `size` and places rule i over the i-th line
  // segment tagged "hr", reusing rule views already made.
  void layoutHorizontalRules(ui::Size size);

 private:
  ui::Timeline* fadeTimeline() const;
  void alphaPass(double now);

  std::shared_ptr<ui::DisplayLink> displayLink_;
};

}  // namespace zorb::markdown
