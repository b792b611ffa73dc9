// KeyCommand: a key of a hardware keyboard that a responder handles itself:
// the key's input ("\r" for Return, "\t", a letter), the exact modifier keys
// held with it, and what it does. Views list theirs in `keyCommands()`; the
// window asks the responder chain when a key is pressed.
//
// Plain value; lives on the main loop with its view.
//
//   std::vector<KeyCommand> keyCommands() const override {
//     return {{"\r", KeyModifier::shift, [this] { newline(); }}, {"\r", 0, [this] { send(); }}};
//   }
#pragma once

#include <functional>
#include <string>

namespace zorb::ui {

namespace KeyModifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned control = 2;
inline constexpr unsigned alternate = 4;
inline constexpr unsigned command = 8;
}  // namespace KeyModifier

struct KeyCommand {
  std::string input;
  unsigned modifierFlags = 0;
  std::function<void()> action;
};

}  // namespace zorb::ui
