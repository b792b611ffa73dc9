// TextField and TextView: editable text. A text field is one line with a
// placeholder and the return key; a text view is a scroll view of wrapped
// text with container insets. Becoming first responder shows the window's
// simulated keyboard and sends editing events.
//
// A text view keeps its lines laid out between edits (TextViewLayout): a
// keystroke re-breaks only the lines it changed. Its content size is the
// text's height; taller than its bounds, it scrolls, and after each edit or
// selection change its next layout scrolls the caret into view.
//
// Lives on the main loop.
//
//   auto field = std::make_shared<TextField>();
//   field->placeholder = "Ask anything";
//   field->becomeFirstResponder();   // keyboard shows
//   field->insertText("hello");
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "platform/ui/core/font.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/text_view_layout.h"

namespace zorb::ui {

class TextField : public Control, public TextInput {
 public:
  explicit TextField(const Rect& frame = {});
  std::string className() const override { return "TextField"; }
  // Its settings below are assigned without its knowing: it is polled.
  bool drawingChangedSincePoll() override;

  Font font = Font::systemFont(17);
  Color textColor = Color::system(SystemColor::label);
  EdgeInsets textInsets;
  bool returnKeyEndsEditing = true;

  // The return key: asks the delegate, sends editingDidEndOnExit.
  void pressReturn();

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  void becameFirstResponder() override;
  void resignedFirstResponder() override;
  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void touchesEnded(const std::vector<Touch*>& touches) override;

 protected:
  void textDidChange() override;

 private:
  // What its drawing reads of its settings, and what it read when last
  // polled: compared where they stand, copied only when they differ.
  using Drawn = std::tuple<Font, Color, EdgeInsets, std::string>;
  auto drawing() const { return std::tie(font, textColor, textInsets, placeholder); }
  std::optional<Drawn> drawn_;
};

class TextView : public ScrollView, public TextInput {
 public:
  explicit TextView(const Rect& frame = {});
  std::string className() const override { return "TextView"; }
  // Its settings below are assigned without its knowing: it is polled.
  bool drawingChangedSincePoll() override;

  Font font = Font::systemFont(12);
  Color textColor = Color::system(SystemColor::label);
  EdgeInsets textContainerInset{8, 0, 8, 0};
  double lineFragmentPadding = 5;

  bool canBecomeFirstResponder() const override { return isEditable || isSelectable; }
  bool isSelectable = true;
  void becameFirstResponder() override;
  void resignedFirstResponder() override;
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void touchesEnded(const std::vector<Touch*>& touches) override;

  // The caret at the selection's start, in content coordinates (the
  // bounds' coordinates).
  Rect caretRect() const;
  // The text's lines at the bounds' width, laid out as needed.
  const TextViewLayout& lines() const;
  // Where the first line's box starts, in content coordinates.
  Point textOrigin() const;

 protected:
  void textDidChange() override;
  void textDidReplace(const TextReplacement& edit) override;
  void selectionDidChange() override;

 private:
  double textWidth(double width) const;
  // The layout at the inner width `width`, brought up to date.
  const TextViewLayout& linesAt(double width) const;

  // What its drawing reads, and what it read when last polled: compared
  // where they stand, copied only when they differ.
  using Drawn = std::tuple<Font, Color, EdgeInsets, double, std::string, bool, bool>;
  auto drawing() const {
    return std::tuple<const Font&, const Color&, const EdgeInsets&, double, const std::string&, bool, bool>(
        font, textColor, textContainerInset, lineFragmentPadding, placeholder, isEditable, isFirstResponder());
  }
  std::optional<Drawn> drawn_;
  mutable TextViewLayout lines_;
  mutable bool linesStale_ = true;
  bool scrollToCaret_ = false;
};

}  // namespace zorb::ui
