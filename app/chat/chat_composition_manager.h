// CompositionManager: what the chat view model does with the composer of its
// chat: it reads and changes the message being composed (a new conversation
// trims the text and drops the attachments; editing a sent message puts it
// back), marks which sent message is being edited, and asks the composer's
// text field for its text and focus. The composer implements it and whoever
// creates the chat view model hands one in, so this layer never sees the
// composer's views.
//
// Lives on the main loop.
//
//   auto c = manager.composition();
//   c.attachments.clear();
//   manager.setComposition(std::move(c));
//   manager.resetComposition();   // empty composition, empty text field
#pragma once

#include <optional>
#include <string>

#include "app/models/composition.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::chat {

class CompositionManager {
 public:
  virtual ~CompositionManager() = default;

  virtual const models::Composition& composition() const = 0;
  // Replaces the composition; its observers see one change.
  virtual void setComposition(models::Composition composition) = 0;
  // The local id of the sent user message being edited, if any.
  virtual const runtime::CurrentValueSubject<std::optional<std::string>>& editingMessageLocalID() const = 0;

  // Trims white space and line breaks around the text and shows the result
  // in the text field.
  virtual void trimCompositionText() = 0;
  // A fresh empty composition (the capability stays), an empty text field,
  // no suggestions. The edited message's id is left alone.
  virtual void resetComposition() = 0;

  // ---- The text field ----
  virtual std::string currentText() const = 0;
  virtual bool isFirstResponder() const = 0;
  // True asks the field to take the keyboard, false to give it up.
  virtual void becomeFirstResponder(bool focus) = 0;
  // The field shows `text` as its whole text.
  virtual void updateText(const std::string& text) = 0;
};

}  // namespace zorb::chat
