// CustomUITextView: the selectable text view of the markdown views. Text
// that streams in is appended, not replaced: `updateAttributedText` keeps
// the longest common beginning of the shown and the new text, replaces the
// rest and fades the new part in over `animationDuration` (a display link
// on the window's timeline), each appended range remembered with its start
// time while it fades.
//
// `placeHorizontalRules` lays one thin rule view over every run tagged
// "hr" (a thematic break), across the text's width, reusing the rule views
// already present by their number.
//
// Lives on the main loop.
//
//   auto view = std::make_shared<CustomUITextView>();
//   view->updateAttributedText(partial);
//   view->updateAttributedText(longer);   // only the new tail fades in
//   placeHorizontalRules(*view, 320);
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/attributed_text_view.h"

namespace zorb::markdown {

class CustomUITextView : public ui::AttributedTextView {
 public:
  struct AnimatedRange {
    ui::TextRange range;
    double startTime = 0;
    friend bool operator==(const AnimatedRange&, const AnimatedRange&) = default;
  };

  std::string className() const override { return "CustomUITextView"; }

  std::vector<AnimatedRange> animatedRanges;
  double animationDuration = 0.5;

  // Keeps the common beginning (by plain text), swaps in the rest of `text`
  // and fades that rest in.
  void updateAttributedText(const ui::AttributedString& text);

  // The text with the fading ranges at their current opacity.
  ui::AttributedString resolvedText() const override;

 private:
  double now() const;
  void step();
  std::shared_ptr<ui::DisplayLink> link_;
};

// A rule laid over a thematic break: `number` counts the rules of one text.
class HorizontalRuleView : public ui::View {
 public:
  explicit HorizontalRuleView(int number) : number(number) {}
  std::string className() const override { return "HorizontalRuleView"; }
  int number;
};

// Places rule number 0, 1, 2 ... over the runs tagged "hr", in text order:
// each centred at half of `width` and at the middle of the run's line,
// `width` wide; a rule view missing for a number is added (1 point thick,
// the label colour at 15 %, corner radius 0.5). Answers the rules placed.
int placeHorizontalRules(ui::AttributedTextView& view, double width);

}  // namespace zorb::markdown
