// AttributedTextView: the platform's text view for attributed text: a view
// that lays its text out in a text container, sizes itself to it, lets the
// user select (and, when editable, change) it, and offers an edit menu for
// the selection. It does not scroll; a scrolling text lives inside a scroll
// view. Beside the whole-text setter, its storage can be edited in place, so
// that an owner appending to a long text does not lay out and copy it anew.
//
// The text container is as wide as the bounds less the insets unless a size
// is set for it; `textLayout()` lays the text out there (cached until the
// text, the container or the measurer changes) and `segmentFrames()` gives,
// line by line, where a character range stands.
//
// Lives on the main loop. Character positions are UTF-16 code units.
//
//   auto view = std::make_shared<AttributedTextView>();
//   view->isEditable = false;
//   view->setAttributedText(AttributedString("Hello world"));
//   Size s = view->sizeThatFits({300, 0});
//   view->setSelectedRange({0, 5});
//   std::shared_ptr<Menu> menu = view->editMenu();   // "Copy", or the provider's menu
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_layout.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class TextMeasurer;

// The platform's fitting sizes: the smallest and the largest size a view can
// be asked to fit.
inline constexpr Size kLayoutFittingCompressedSize{0, 0};
inline constexpr Size kLayoutFittingExpandedSize{10000000, 10000000};

class AttributedTextView : public View {
 public:
  // Builds the edit menu for a selection from the actions the view
  // suggests; the menu of the suggestions is used when none is set.
  using EditMenuProvider =
      std::function<std::shared_ptr<Menu>(AttributedTextView&, TextRange, std::vector<MenuElement> suggested)>;

  explicit AttributedTextView(const Rect& frame = {});
  std::string className() const override { return "AttributedTextView"; }

  const AttributedString& attributedText() const { return text_; }
  std::string text() const { return text_.string(); }
  // Replaces the text; the selection is clamped to it.
  void setAttributedText(AttributedString text);
  // Changes the stored text in place; one layout change however much
  // `edit` does. An edit that only recolours (`sizeMayChange` false) keeps
  // the measured sizes.
  void editText(const std::function<void(AttributedString&)>& edit, bool sizeMayChange = true);

  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  void selectAll();

  bool isEditable = true;
  bool isSelectable = true;
  bool isScrollEnabled = true;
  // Rescales text-style fonts of the text when the text size changes.
  bool adjustsFontForContentSizeCategory = false;
  // Runs without a font or colour are drawn with these.
  Font font = Font::preferred(TextStyle::body);
  Color textColor = Color::system(SystemColor::label);
  EdgeInsets textContainerInset{8, 0, 8, 0};
  double lineFragmentPadding = 5;

  // The container the text is laid out in: the size set, or the bounds less
  // the insets with an unlimited height.
  Size textContainerSize() const;
  void setTextContainerSize(std::optional<Size> size);
  // The text laid out in the container; coordinates are the container's.
  const TextLayout& textLayout() const;
  // Lays the text out now (a no-op when the layout is current).
  void ensureLayout() const { (void)textLayout(); }
  // One rectangle per line that `range` touches, from the first to the last
  // of its characters on that line, in the container's coordinates.
  std::vector<Rect> segmentFrames(TextRange range) const;
  // The container's origin in the view's coordinates.
  Point textContainerOrigin() const { return {textContainerInset.left, textContainerInset.top}; }

  EditMenuProvider editMenuProvider;
  // The menu for the current selection: the suggested actions ("Copy" for a
  // selection that is not empty) handed to the provider.
  std::shared_ptr<Menu> editMenu();

  // The text's height for the width of `size` (unlimited when 0), the
  // insets included; the width is the one given, or the text's own.
  Size sizeThatFits(Size size) const override;
  void traitCollectionDidChange(const TraitCollection& previous) override;

 private:
  TextContainer container(double width) const;
  AttributedString resolvedText() const;
  void textChanged(bool sizeMayChange = true);

  AttributedString text_;
  TextRange selection_{0, 0};
  std::optional<Size> containerSize_;
  struct LayoutCache {
    const TextMeasurer* measurer = nullptr;
    double width = -1;
    TextLayout layout;
  };
  mutable std::optional<LayoutCache> layout_;
  struct Measured {
    const TextMeasurer* measurer;
    double width;
    Size size;
  };
  mutable std::vector<Measured> measured_;
};

}  // namespace zorb::ui
