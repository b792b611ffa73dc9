// CustomUITextView: the selectable text view behind reply text. Text that
// streams in is appended, not replaced: `updateAttributedText` keeps the
// longest common beginning of the shown and the new plain text, replaces
// the rest in the view's storage and fades the new part in from fully
// transparent over `animationDuration` (each colour ends at its own
// opacity), driven by a display link; each appended range is remembered
// with its start time while it fades.
//
// `copySelection` puts the selected text on the pasteboard as RTF and as
// plain UTF-8 text, each attachment replaced by its alternate description
// (a thematic break's is empty, so it vanishes), and tells `didCopy`.
// Resigning first responder clears the selection.
//
// `placeHorizontalRules` lays one thin rule view over every run tagged "hr"
// (a thematic break), across the text's width, reusing the rule views
// already present by their number. HorizontalRuleView is that rule.
//
// Lives on the main loop; must be owned by a shared pointer (the display
// link holds it weakly). Fades run on `timeline`, or the window's when none
// is set; without either, new text shows at once.
//
//   auto view = std::make_shared<CustomUITextView>();
//   view->setAttributedText(AttributedString("Hello"));
//   view->updateAttributedText(AttributedString("Hello world"));   // " world" fades in
//   placeHorizontalRules(*view, 320);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/timeline.h"

namespace zorb::markdown {

class CustomUITextView : public ui::AttributedTextView {
 public:
  struct AnimatedRange {
    ui::TextRange range;
    double startTime = 0;  // timeline seconds
    friend bool operator==(const AnimatedRange&, const AnimatedRange&) = default;
  };

  // Its own gesture recognisers (selection, edit menu) recognise together
  // with any other, so they never block, nor are blocked by, the gestures of
  // the cell and the transcript around the text.
  CustomUITextView();

  std::string className() const override { return "CustomUITextView"; }

  // The parts of the text still fading in, in text order.
  std::vector<AnimatedRange> animatedRanges;
  double animationDuration = 0.5;
  ui::Timeline* timeline = nullptr;

  // Shows `text` at once and ends every fade.
  void setAttributedText(ui::AttributedString text) override;
  // Shows `text`: keeps the common beginning (by plain text), swaps in the
  // rest of `text` and fades that rest in.
  void updateAttributedText(const ui::AttributedString& text);
  // Changes the attributes of the shown text with `edit`, the parts still
  // fading in too: their fades go on in the new attributes. `edit` must
  // keep the characters as they are.
  void restyleText(const std::function<void(ui::AttributedString&)>& edit);
  // One display-link step at `now`: recolours the fading parts and drops
  // those that are complete; the link stops when none is left.
  void updateAnimation(double now);
  bool isFading() const { return displayLink_ != nullptr; }

  // Copies the selection (nothing without one) as RTF and plain text;
  // `didCopy` hears the plain text, trimmed of white space.
  void copySelection();
  std::function<void(const std::string& copiedText)> didCopy;
  // The edit menu of `actions` with "Unselect" (when `selection` is not
  // empty) and "Select All" (unless all the text is selected or `actions`
  // has it) put second, each acting on this view.
  std::shared_ptr<ui::Menu> menuWithSelectionActions(std::vector<ui::MenuElement> actions, ui::TextRange selection);
  // The selection as it is copied: attachments replaced by their alternate
  // descriptions.
  ui::AttributedString copiedText() const;
  void resignedFirstResponder() override;

  // Rescales the fonts of the text still to fade in as those shown.
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  ui::Timeline* fadeTimeline() const;
  void alphaPass(double now);

  std::shared_ptr<ui::DisplayLink> displayLink_;
  // The text last given, with its own colours; the storage shows it with
  // the fading parts made transparent.
  ui::AttributedString original_;
};

// A rule laid over a thematic break: `number` counts the rules of one text.
// It is 1 point high whatever its frame, in the label colour at 15 %, with
// rounded ends.
class HorizontalRuleView : public ui::View {
 public:
  HorizontalRuleView(int number, const ui::Rect& frame);
  std::string className() const override { return "HorizontalRuleView"; }
  const int number;
};

// Places rule number 0, 1, 2 ... over the runs tagged "hr", in text order,
// in `view`'s current layout: each centred at half of `width` and at the
// middle of the run's line, `width` wide; a rule view missing for a number
// is added. Answers the number of rules placed.
int placeHorizontalRules(ui::AttributedTextView& view, double width);

}  // namespace zorb::markdown
