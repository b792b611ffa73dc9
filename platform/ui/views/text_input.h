// TextInput: the editing state shared by text fields and text views: the
// text, the selection (UTF-16 offsets), the delegate and the typing
// operations that tests and the simulated keyboard perform.
//
// The text is kept as UTF-8 with its length in UTF-16 units; a keystroke
// edits the bytes around the caret only (offsets are found from the last
// edited place, so typing never walks or converts the whole text) and
// reports that replacement to the view (`textDidReplace`).
//
// Lives on the main loop, inside its view. The delegate is held weakly.
//
//   field->insertText("hi");      // asks the delegate, replaces the selection
//   field->deleteBackward();
//   field->setSelectedRange({0, 2});
#pragma once

#include <memory>
#include <optional>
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

// One edit of the text: the bytes and UTF-16 units it replaced, and what
// it put in their place.
struct TextReplacement {
  std::size_t byteOffset = 0;
  std::size_t removedBytes = 0;
  std::size_t insertedBytes = 0;
  TextRange units;  // the replaced range, in units of the text before
  std::size_t insertedUnits = 0;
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
  // The text's length in UTF-16 units.
  std::size_t utf16Length() const { return units_; }
  // The byte offset of a UTF-16 offset (clamped to the text, and down to the
  // start of a character it falls inside).
  std::size_t byteOffset(std::size_t utf16Offset) const;
  // The last edit `replace` made; setText reports none.
  const std::optional<TextReplacement>& lastReplacement() const { return lastReplacement_; }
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
  // After an edit by `replace`: the view may re-measure only what changed.
  virtual void textDidReplace(const TextReplacement&) { textDidChange(); }
  virtual void selectionDidChange() {}
  View& owner_;

 private:
  std::string text_;
  std::size_t units_ = 0;
  TextRange selection_{0, 0};
  std::optional<TextReplacement> lastReplacement_;
  // A known pair of offsets (UTF-16 units, bytes), where the last edit ended.
  mutable std::size_t anchorUnits_ = 0;
  mutable std::size_t anchorBytes_ = 0;
};

}  // namespace zorb::ui
