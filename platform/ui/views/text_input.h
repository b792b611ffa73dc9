// TextInput: the editing state shared by text fields and text views: the
// text, the selection (UTF-16 offsets), the delegate and the typing
// operations that tests and the simulated keyboard perform.
//
// Lives on the main loop, inside its view. The delegate is held weakly.
//
//   field->insertText("hi");      // asks the delegate, replaces the selection
//   field->deleteBackward();
//   field->setSelectedRange({0, 2});
#pragma once

#include <memory>
#include <string>

#include "platform/ui/text/text_range.h"

namespace zorb::ui {

class View;

class TextInputDelegate {
 public:
  virtual ~TextInputDelegate() = default;
  virtual bool shouldBeginEditing(View&) { return true; }
  virtual void didBeginEditing(View&) {}
  virtual bool shouldEndEditing(View&) { return true; }
  virtual void didEndEditing(View&) {}
  // `range` is in UTF-16 units of the current text.
  virtual bool shouldChangeText(View&, TextRange range, const std::string& replacement) {
    (void)range, (void)replacement;
    return true;
  }
  virtual void didChange(View&) {}
  virtual void didChangeSelection(View&) {}
  // Text fields: the return key. Answer false to keep the default (nothing).
  virtual bool shouldReturn(View&) { return true; }
};

class TextInput {
 public:
  explicit TextInput(View& owner) : owner_(owner) {}
  virtual ~TextInput() = default;

  std::weak_ptr<TextInputDelegate> inputDelegate;

  const std::string& text() const { return text_; }
  // Replaces the text without asking the delegate; the caret goes to the end.
  void setText(std::string text);
  std::u16string utf16() const;
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange r);
  std::string placeholder;
  bool isEditable = true;

  // Typing: replaces the selection with `s` when the delegate agrees.
  bool insertText(const std::string& s);
  bool deleteBackward();
  bool replace(TextRange range, const std::string& s);

 protected:
  // Tells the view to re-measure and its observers that the text changed.
  virtual void textDidChange() {}
  virtual void selectionDidChange() {}
  View& owner_;

 private:
  std::string text_;
  TextRange selection_{0, 0};
};

}  // namespace zorb::ui
