// AttributedTextView: the platform's text view for attributed text: a view
// that lays its text out in a text container, sizes itself to it, lets the
// user select it (a long press selects the word under the finger and shows
// the edit menu) and offers an edit menu for the selection, which a delegate
// may change. It does not scroll; a scrolling text lives inside a scroll
// view. Beside the whole-text setter, its storage can be edited in place, so
// that an owner appending to a long text does not lay out and copy it anew.
//
// The text container is as wide as the bounds less the insets unless a size
// is set for it; `textLayout()` lays the text out there (cached until the
// text, the container, the font, the tint or the measurer changes) and
// `segmentFrames()` gives, line by line, where a character range stands.
// Links are drawn in the view's tint colour, whatever colour their runs
// carry.
// Fonts that come from a text style follow the content size category when
// `adjustsFontForContentSizeCategory` is on.
//
// Lives on the main loop. Character positions are UTF-16 code units. The
// delegate is held weakly.
//
//   auto view = std::make_shared<AttributedTextView>();
//   view->isEditable = false;
//   view->setAttributedText(AttributedString("Hello world"));
//   Size s = view->sizeThatFits({300, 0});
//   view->setSelectedRange({0, 5});
//   std::shared_ptr<Menu> menu = view->editMenu();   // "Copy", or the delegate's menu
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_layout.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class AttributedTextView;
class TextMeasurer;

// The platform's fitting sizes: the smallest and the largest size a view can
// be asked to fit.
inline constexpr Size kLayoutFittingCompressedSize{0, 0};
inline constexpr Size kLayoutFittingExpandedSize{10000000, 10000000};

class AttributedTextViewDelegate {
 public:
  virtual ~AttributedTextViewDelegate() = default;
  // The edit menu for `range` (the selection), given the suggested entries;
  // null keeps the suggested entries in a menu of their own.
  virtual std::shared_ptr<Menu> editMenu(AttributedTextView& view, TextRange range,
                                         const std::vector<MenuElement>& suggested) {
    (void)view, (void)range, (void)suggested;
    return nullptr;
  }
  virtual void didChangeSelection(AttributedTextView& view) { (void)view; }
};

class AttributedTextView : public View {
 public:
  explicit AttributedTextView(const Rect& frame = {});
  std::string className() const override { return "AttributedTextView"; }
  // Its settings below are assigned without its knowing: it is polled.
  bool drawingChangedSincePoll() override;

  const AttributedString& attributedText() const { return text_; }
  std::string text() const { return text_.string(); }
  // Replaces the text; the selection is clamped to it.
  virtual void setAttributedText(AttributedString text);
  // Changes the stored text in place; one layout change however much
  // `edit` does. An edit that only recolours (`sizeMayChange` false) keeps
  // the measured sizes.
  void editText(const std::function<void(AttributedString&)>& edit, bool sizeMayChange = true);

  // UTF-16 offsets, clamped to the text. The delegate hears of changes.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  void selectAll();

  bool isEditable = true;
  bool isSelectable = true;
  bool isScrollEnabled = true;
  // Rescales text-style fonts of the text when the text size changes, and
  // when the view enters a window whose text size is not the default one
  // (the size text-style fonts are made at).
  bool adjustsFontForContentSizeCategory = false;
  // Runs without a font or colour are drawn with these.
  Font font = Font::preferred(TextStyle::body);
  Color textColor = Color::system(SystemColor::label);
  EdgeInsets textContainerInset{8, 0, 8, 0};
  double lineFragmentPadding = 5;
  std::weak_ptr<AttributedTextViewDelegate> delegate;

  // The container the text is laid out in: the size set, or the bounds less
  // the insets with an unlimited height.
  Size textContainerSize() const;
  void setTextContainerSize(std::optional<Size> size);
  // The text laid out in the container; coordinates are the container's.
  const TextLayout& textLayout() const;
  // Lays the text out now (a no-op when the layout is current).
  void ensureLayout() const { (void)textLayout(); }
  // One rectangle per line that `range` touches, from the first to the last
  // of its characters on that line, in the container's coordinates; a range
  // of nothing but a line separator gives an empty one at the end of its
  // line.
  std::vector<Rect> segmentFrames(TextRange range) const;
  // The container's origin in the view's coordinates.
  Point textContainerOrigin() const { return {textContainerInset.left, textContainerInset.top}; }
  // The text with the view's font and colour filled in where runs have none,
  // and runs carrying a link in the tint colour (at their own opacity).
  AttributedString resolvedText() const;

  // The menu for the current selection: the delegate's, or the suggested
  // entries ("Copy" for a selection that is not empty).
  std::shared_ptr<Menu> editMenu();
  // Shows the edit menu through the window's recorder; false outside a
  // window or when not selectable.
  bool presentEditMenu();

  // The text's height for the width of `size` (unlimited when 0), the
  // insets included (an empty text is one line high); the width is the one
  // given, or the text's own.
  Size sizeThatFits(Size size) const override;
  void traitCollectionDidChange(const TraitCollection& previous) override;
  void didMoveToWindow() override;

 private:
  TextContainer container(double width) const;
  void textChanged(bool sizeMayChange = true);
  void selectWord(Point at);

  // What its drawing reads of its settings, and what it read when last
  // polled: compared where they stand, copied only when they differ.
  using Drawn = std::tuple<Font, Color, EdgeInsets, double>;
  auto drawing() const { return std::tie(font, textColor, textContainerInset, lineFragmentPadding); }
  std::optional<Drawn> drawn_;
  AttributedString text_;
  TextRange selection_{0, 0};
  std::optional<Size> containerSize_;
  // What a layout or a measurement was made with; a change of any of these
  // makes it stale.
  struct LayoutKey {
    const TextMeasurer* measurer = nullptr;
    double width = -1;
    Font font;
    double lineFragmentPadding = 0;
    Color tint;
    // Runs without a colour of their own are laid out in it.
    Color textColor;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey layoutKey(double width) const;
  struct LayoutCache {
    LayoutKey key;
    TextLayout layout;
  };
  mutable std::optional<LayoutCache> layout_;
  struct Measured {
    LayoutKey key;
    Size size;
  };
  mutable std::vector<Measured> measured_;
};

}  // namespace zorb::ui
