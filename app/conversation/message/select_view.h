// The select-text sheet: the full text of a message, rendered from markdown,
// in a read-only, selectable text view so that any part of it can be
// selected and copied. It opens with everything selected; its bottom bar
// toggles between selecting everything and nothing and copies the
// selection; a close button dismisses it.
//
// SelectViewModel owns the sheet's one text view and the selection the
// sheet set. SelectView is the sheet. UITextViewRepresentable places the
// model's text view in the declarative tree.
//
// Main loop. The presenter shows SelectView as a sheet.
//
//   Node bubble = content.sheet(presentingSelect.binding(), [text] { return SelectView(text); });
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_range.h"
#include "platform/ui/views/attributed_text_view.h"

namespace zorb::conversation::message {

class SelectViewModel : public ui::ObservableObject {
 public:
  SelectViewModel();

  // The sheet's text view: not editable, selectable, insets 16 / 16 / 120 / 16.
  const std::shared_ptr<ui::AttributedTextView> textView;
  // Part of the model; the sheet neither sets nor reads it.
  ui::Published<std::optional<ui::AttributedString>> attributedString{*this, std::nullopt};

  const std::optional<ui::TextRange>& selectedTextRange() const { return selectedTextRange_; }
  // Stores the range (observers hear of it) and applies it to the text
  // view; none clears the selection.
  void setSelectedTextRange(std::optional<ui::TextRange> range);
  // The text of the stored range, or the whole text when no range is
  // stored or the text view has no text for it.
  std::string selectedText() const;
  // From the start to the end of the text view's document.
  ui::TextRange documentRange() const;
  // The stored range equals the document's range (compared by value).
  bool everythingSelected() const;

  // Shows `text` rendered from markdown at 15 points in the label colour
  // and selects everything: what the sheet does each time it appears.
  void present(const std::string& text);

 private:
  std::optional<ui::TextRange> selectedTextRange_;
};

ui::Node UITextViewRepresentable(std::shared_ptr<SelectViewModel> selectViewModel);

ui::Node SelectView(std::string text);

}  // namespace zorb::conversation::message
