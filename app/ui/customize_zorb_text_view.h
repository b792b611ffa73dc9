// CustomizeZorbTextView: a multi-line editor for instruction texts, a
// platform text view inside the declarative tree. It is bound to a text,
// shows a placeholder while the text is empty, refuses text beyond a hard
// limit (an over-long insertion is cut down to what fits), keeps a live
// counter ("75/1500", red at the limit) and a "Done" button in a toolbar for
// the keyboard, and draws a thin border that follows the light or dark
// appearance. Characters are what a reader counts (grapheme clusters).
//
// The coordinator is the text view's delegate; the text view keeps it and
// the keyboard toolbar (this platform has no keyboard accessory slot, so the
// toolbar hangs on the text view for the keyboard to show).
//
// Main loop. The coordinator keeps the view value it was made with: later
// values change the shown text (through `update`), not the limit.
//
//   Node editor = CustomizeZorbTextView({.text = draft.binding(), .maxCharacterLimit = 1500,
//                                        .placeholder = "Describe the voice"}).frame(std::nullopt, 200);
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"

namespace zorb::appui {

struct CustomizeZorbTextViewValue {
  ui::Binding<std::string> text;
  std::size_t maxCharacterLimit = 1500;
  bool shouldFocusInitially = false;
  std::string placeholder;
};

class CustomizeZorbTextCoordinator : public ui::TextInputDelegate {
 public:
  explicit CustomizeZorbTextCoordinator(CustomizeZorbTextViewValue parent) : parent(std::move(parent)) {}

  // Writes "<count>/<limit>" into the counter, red from the limit on.
  void updateCharacterCount(std::size_t count);
  // Ends editing: the first responder of the text view's window resigns.
  void doneButtonTapped();
  void didChange(ui::View& view) override;
  bool shouldChangeText(ui::View& view, ui::TextRange range, const std::string& replacement) override;

  const CustomizeZorbTextViewValue parent;
  std::weak_ptr<ui::Label> characterCountLabel;
  std::shared_ptr<ui::Label> placeholderLabel;
  // Scrolls to the end queued after long cut insertions.
  int queuedScrolls = 0;
};

// The platform text view with its coordinator and keyboard toolbar.
class CustomizeZorbUITextView : public ui::TextView {
 public:
  std::string className() const override { return "CustomizeZorbUITextView"; }
  std::shared_ptr<CustomizeZorbTextCoordinator> coordinator;
  // The counter, a flexible space and "Done", 44 high.
  std::shared_ptr<ui::View> keyboardToolbar;
  void didMoveToWindow() override;
  void layoutSubviews() override;

 private:
  bool focusScheduled_ = false;
};

// Border width and colour for the appearance: 2 at label colour 0.05 in
// dark, 0.75 at 0.1 in light.
void applyBorder(ui::View& view, bool dark);

ui::Node CustomizeZorbTextView(CustomizeZorbTextViewValue value);

}  // namespace zorb::appui
