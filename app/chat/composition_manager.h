// CompositionManager: the message being composed and the input field's
// model, as far as the chat view model drives them: the composer sets the
// text as the user types; sending, editing and a new conversation reset or
// refill it here.
//
// Lives on the main loop.
//
//   manager.composition.text = "Hello";
//   manager.resetComposition();   // empty composition, empty input field
#pragma once

#include <optional>
#include <string>

#include "app/models/composition.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

// The input field: its text, its focus and the requests sent to it.
struct ResizableTextFieldModel {
  runtime::CurrentValueSubject<std::string> currentText{std::string()};
  bool isFirstResponder = false;
  runtime::PassthroughSubject<bool> becomeFirstResponder;
  runtime::PassthroughSubject<std::string> updateText;
};

class CompositionManager {
 public:
  models::Composition composition;
  // The local id of the sent user message being edited, if any.
  runtime::CurrentValueSubject<std::optional<std::string>> editingMessageLocalID{std::nullopt};
  ResizableTextFieldModel resizableTextFieldModel;
  // Typeahead suggestions shown above the input field.
  std::vector<std::string> typeaheads;

  // Trims white space and line breaks around the text and shows the result.
  void trimCompositionText();
  // An empty composition and an empty input field; typeaheads cleared.
  void resetComposition();
};

}  // namespace zorb::chat
