// AttributedTextView: attributed text shown in the retained tree, read-only
// and selectable, like the platform's text view set up as selectable text:
// a text container inset and line fragment padding around the text, a
// selection the user makes with a long press (the word under the finger)
// and an edit menu built for it (Copy; a delegate may change the entries),
// sizing to its text for a width, and the rectangles a range of the text
// covers, for views laid over the text.
//
// The text container's size is the view's bounds less the insets unless set
// explicitly (as a layout pass over a proposed size does). Fonts that come
// from a text style follow the content size category when
// `adjustsFontForContentSizeCategory` is on.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto view = std::make_shared<AttributedTextView>();
//   view->setAttributedText(text);
//   view->textContainerInset = {};
//   Size s = view->sizeThatFits({320, 0});
//   view->setSelectedRange({0, 5});
//   view->presentEditMenu();   // the window's recorder holds the menu
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_layout.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class AttributedTextView;

class AttributedTextViewDelegate {
 public:
  virtual ~AttributedTextViewDelegate() = default;
  // The edit menu for `range` (the selection), given the suggested entries;
  // nothing keeps the suggested entries in a menu of their own.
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

  const AttributedString& attributedText() const { return text_; }
  std::string text() const { return text_.string(); }
  virtual void setAttributedText(AttributedString text);

  // Runs without a font or colour take these.
  Font font = Font::preferred(TextStyle::body);
  Color textColor = Color::system(SystemColor::label);
  EdgeInsets textContainerInset{8, 0, 8, 0};
  double lineFragmentPadding = 5;
  bool isSelectable = true;
  bool isEditable = false;
  bool isScrollEnabled = true;
  bool adjustsFontForContentSizeCategory = false;
  std::weak_ptr<AttributedTextViewDelegate> delegate;

  // Explicit text container size; unset follows the bounds.
  std::optional<Size> textContainerSize;
  // The container size in use.
  Size containerSize() const;

  // UTF-16 offsets, clamped to the text.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  void selectAll();

  // The menu for the current selection: the delegate's, or the suggested
  // entries ("Copy" for a non-empty selection).
  std::shared_ptr<Menu> editMenu();
  // Shows the edit menu through the window's recorder; false outside a
  // window or when not selectable.
  bool presentEditMenu();

  // The text laid out in the container, origin at the container's corner.
  TextLayout textLayout() const;
  // Where the container's corner lies in the view.
  Point textOrigin() const { return {textContainerInset.left, textContainerInset.top}; }
  // The rectangles `range` covers, one per line, in view coordinates; a
  // range holding only a line separator gives an empty one at its line.
  std::vector<Rect> rects(TextRange range) const;
  // The text with the view's font and colour filled in.
  virtual AttributedString resolvedText() const;

  // The size the text needs at `size.width` (the height ignores
  // `size.height`); the width is the given one.
  Size sizeThatFits(Size size) const override;
  void traitCollectionDidChange(const TraitCollection& previous) override;

 protected:
  // Called after the text changed (set or edited by a subclass).
  void textDidChange();
  AttributedString text_;

 private:
  void selectWord(Point at);
  TextRange selection_{0, 0};
};

}  // namespace zorb::ui
