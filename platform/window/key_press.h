// KeyPress: a key of the desktop's keyboard as the app's windows take it,
// and its delivery to a window.
//
// The desktop's keyboard is a hardware keyboard: every key goes to the
// window's responder chain (Window::pressKey: key commands first, so that
// Return sends and Shift-Return breaks the line in the composer), and the
// editing keys a text input answers itself (backspace, delete, the arrows,
// Home and End, select all, copy, cut and paste on the window's pasteboard)
// change the first responder's text and selection directly. Text typed
// through the input method comes as `typed`.
//
// A plain value; `deliverKey` lives on the main loop (it changes views).
//
//   deliverKey(window, keyPressFor(GDK_KEY_Return, GDK_SHIFT_MASK));
//   deliverKey(window, KeyPress::typed("é"));
#pragma once

#include <string>

#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::window {

enum class EditKey {
  none,            // a key for the responder chain only
  text,            // text typed (through the input method)
  deleteBackward,
  deleteForward,
  left,
  right,
  lineStart,
  lineEnd,
  selectAll,
  copy,
  cut,
  paste,
};

struct KeyPress {
  // What Window::pressKey is given ("\r", "\t", "\x1b", a letter); empty
  // for keys without one (the arrows).
  std::string input;
  unsigned modifierFlags = 0;  // ui::KeyModifier
  EditKey edit = EditKey::none;
  // Shift held with a movement: the selection grows instead of moving.
  bool extendsSelection = false;

  static KeyPress typed(std::string text) { return {std::move(text), 0, EditKey::text, false}; }
  bool operator==(const KeyPress&) const = default;
};

// The key `keyval` (a GDK key symbol) with the modifier `state` (GDK's
// mask) held; none when the key means nothing to the app (a modifier key
// alone, a function key).
std::optional<KeyPress> keyPressFor(unsigned keyval, unsigned state);

// Gives `key` to `window`: its key commands first, then the first
// responder's text. False when nothing took it.
bool deliverKey(ui::Window& window, const KeyPress& key);

// Whether `key` is Escape with no modifier held.
bool isEscape(const KeyPress& key);

// Escape pressed over `stack`: closes what a tap outside it would close,
// the topmost first: the menu the system shows (a context menu or a
// button's), else the popover presented last in the frontmost shown window
// (unless it is modal in presentation). Sheets and alerts stay: a sheet is
// swiped down and an alert answered. False when nothing closed.
bool dismissWithEscape(const ui::WindowStack& stack);

// Gives `key` to the alert the system shows over `window`, which is modal:
// the views under it hear no key. Text typed, pasted or deleted backward
// edits its text field `field` (SystemRecorder::typeInAlert), and Tab moves
// `field` on to the next field. Return chooses the alert's one action of
// the default style, if it has one (not in an action sheet). False when
// `window` shows no alert.
bool deliverKeyToAlert(ui::Window& window, const KeyPress& key, std::size_t& field);

}  // namespace zorb::window
