// TypewriterTextView: a short text that types itself. From what is on
// screen it removes characters from the end (one per `subtractDuration`)
// until the rest begins the target, then adds the target's next characters
// (one per `addDuration`). A new target clears the text and, after 0.2 s,
// types it from the start. A character is a user-perceived one: an emoji
// comes and goes in one step. The text's inline markdown is styled (never
// looked up as a localisation key); it shimmers once complete while the
// gate "ios_shimmering_enabled" is on. Runs go on after the view leaves
// the screen; each new run cancels the one before.
//
// Declarative node; main loop (runs pace themselves on ReplyServices'
// loop).
//
//   Node headline = TypewriterTextView(header, 0.012, 0.003);
#pragma once

#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation::reply {

ui::Node TypewriterTextView(std::string string, double addDuration, double subtractDuration);

// One step of a run from `visible` toward `target`.
struct TypewriterStep {
  enum class Kind { done, add, remove };
  Kind kind = Kind::done;
  std::string next;  // add: the character to append
};
TypewriterStep typewriterStep(const std::string& visible, const std::string& target);
// `text` without its last user-perceived character.
std::string droppingLastCharacter(const std::string& text);

}  // namespace zorb::conversation::reply
