#include "platform/window/key_press.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/render/pointer_router.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/key_command.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::window {

namespace {

unsigned modifiersOf(unsigned state) {
  unsigned flags = 0;
  if (state & GDK_SHIFT_MASK) flags |= ui::KeyModifier::shift;
  // The desktop's Control plays the part of the platform's Command key (its
  // copy, paste and shortcuts); Alt is Option.
  if (state & GDK_CONTROL_MASK) flags |= ui::KeyModifier::command;
  if (state & GDK_MOD1_MASK) flags |= ui::KeyModifier::alternate;
  return flags;
}

std::string utf8Of(gunichar c) {
  char buf[8];
  const int n = g_unichar_to_utf8(c, buf);
  return std::string(buf, static_cast<std::size_t>(n));
}

// The next and previous grapheme boundaries around `at` (UTF-16 units).
std::size_t nextBoundary(const std::vector<std::size_t>& bounds, std::size_t at) {
  auto it = std::upper_bound(bounds.begin(), bounds.end(), at);
  return it == bounds.end() ? bounds.back() : *it;
}
std::size_t previousBoundary(const std::vector<std::size_t>& bounds, std::size_t at) {
  auto it = std::lower_bound(bounds.begin(), bounds.end(), at);
  return it == bounds.begin() ? 0 : *std::prev(it);
}

bool runKeyCommand(ui::Window& window, const std::string& input, unsigned flags) {
  for (ui::View* v = window.firstResponder(); v; v = v->superview()) {
    for (const auto& command : v->keyCommands()) {
      if (command.input == input && command.modifierFlags == flags && command.action) {
        command.action();
        return true;
      }
    }
  }
  return false;
}

bool edit(ui::TextInput& text, ui::Window& window, const KeyPress& key) {
  const std::u16string units = text.utf16();
  const auto bounds = ui::graphemeBoundaries(units);
  const ui::TextRange sel = text.selectedRange();
  switch (key.edit) {
    case EditKey::none:
      // Return and Tab without a command of their own type themselves.
      if (key.modifierFlags == 0 && (key.input == "\r" || key.input == "\t")) {
        return text.insertText(key.input == "\r" ? "\n" : key.input);
      }
      return false;
    case EditKey::text:
      return text.insertText(key.input);
    case EditKey::deleteBackward:
      return text.deleteBackward();
    case EditKey::deleteForward:
      if (!sel.empty()) return text.replace(sel, "");
      if (sel.location >= units.size()) return false;
      return text.replace({sel.location, nextBoundary(bounds, sel.location) - sel.location}, "");
    case EditKey::left:
      if (key.extendsSelection) {
        const std::size_t start = previousBoundary(bounds, sel.location);
        text.setSelectedRange({start, sel.end() - start});
      } else {
        text.setSelectedRange({sel.empty() ? previousBoundary(bounds, sel.location) : sel.location, 0});
      }
      return true;
    case EditKey::right:
      if (key.extendsSelection) {
        text.setSelectedRange({sel.location, nextBoundary(bounds, sel.end()) - sel.location});
      } else {
        text.setSelectedRange({sel.empty() ? nextBoundary(bounds, sel.end()) : sel.end(), 0});
      }
      return true;
    case EditKey::lineStart:
      text.setSelectedRange(key.extendsSelection ? ui::TextRange{0, sel.end()} : ui::TextRange{0, 0});
      return true;
    case EditKey::lineEnd:
      text.setSelectedRange(key.extendsSelection ? ui::TextRange{sel.location, units.size() - sel.location}
                                                 : ui::TextRange{units.size(), 0});
      return true;
    case EditKey::selectAll:
      text.setSelectedRange({0, units.size()});
      return true;
    case EditKey::copy:
    case EditKey::cut:
      if (sel.empty()) return false;
      window.system().pasteboard.setString(ui::toUtf8(std::u16string_view(units).substr(sel.location, sel.length)));
      return key.edit == EditKey::copy || text.replace(sel, "");
    case EditKey::paste:
      if (auto s = window.system().pasteboard.string()) return text.insertText(*s);
      return false;
  }
  return false;
}

}  // namespace

namespace {

// The title of the alert's one action of the default style, which Return
// chooses as a dialog's default button; none for an action sheet, or when
// two actions could be meant, or only Cancel and a destructive one are
// offered (a key never deletes).
std::optional<std::string> returnAction(const ui::AlertRecord& alert) {
  if (alert.actionSheet) return std::nullopt;
  std::optional<std::string> chosen;
  for (const ui::AlertAction& action : alert.actions) {
    if (action.style != ui::AlertActionStyle::defaultStyle) continue;
    if (chosen) return std::nullopt;
    chosen = action.title;
  }
  return chosen;
}

}  // namespace

bool deliverKeyToAlert(ui::Window& window, const KeyPress& key, std::size_t& field) {
  if (key.edit == EditKey::none && key.input == "\r") {
    const std::vector<ui::OverlayButton> buttons = ui::shownAlertButtons(window);
    if (buttons.empty()) return false;
    ui::SystemRecorder& system = window.system();
    const std::size_t alert = buttons.front().alert;
    if (auto title = returnAction(system.alerts[alert])) system.chooseAlertAction(alert, *title);
    return true;
  }
  const std::vector<ui::OverlayField> fields = ui::shownAlertFields(window);
  if (fields.empty()) return !ui::shownAlertButtons(window).empty();
  if (field >= fields.size()) field = 0;
  ui::SystemRecorder& system = window.system();
  const std::size_t alert = fields[field].alert;
  ui::AlertRecord& record = system.alerts[alert];
  if (key.edit == EditKey::none && key.input == "\t") {
    field = (field + 1) % fields.size();
    record.editingField = field;
    record.editingTextSelected = false;
    return true;
  }
  record.editingField = field;
  // Typing happens at the text's end; select all makes the next edit
  // replace the whole text.
  const bool selected = std::exchange(record.editingTextSelected, false);
  const std::vector<std::string>& texts = record.textFieldTexts;
  std::string text = selected || field >= texts.size() ? std::string() : texts[field];
  switch (key.edit) {
    case EditKey::text:
      text += key.input;
      break;
    case EditKey::paste:
      if (auto s = system.pasteboard.string()) text += *s;
      break;
    case EditKey::deleteBackward: {
      if (selected) break;
      // The last character a reader sees goes, with all its code points.
      const std::u16string units = ui::toUtf16(text);
      if (units.empty()) return true;
      text = ui::toUtf8(std::u16string_view(units).substr(0, previousBoundary(ui::graphemeBoundaries(units), units.size())));
      break;
    }
    case EditKey::selectAll:
      record.editingTextSelected = field < texts.size() && !texts[field].empty();
      return true;
    default:
      return true;
  }
  system.typeInAlert(alert, field, text);
  return true;
}

std::optional<KeyPress> keyPressFor(unsigned keyval, unsigned state) {
  const unsigned flags = modifiersOf(state);
  const bool shift = (state & GDK_SHIFT_MASK) != 0;
  auto key = [&](std::string input, EditKey edit = EditKey::none, bool extends = false) {
    return KeyPress{std::move(input), flags, edit, extends};
  };
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return key("\r");
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return key("\t");
    case GDK_KEY_Escape:
      return key("UIKeyInputEscape");
    case GDK_KEY_BackSpace:
      return key("\b", EditKey::deleteBackward);
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return key("UIKeyInputDelete", EditKey::deleteForward);
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return key("UIKeyInputLeftArrow", EditKey::left, shift);
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return key("UIKeyInputRightArrow", EditKey::right, shift);
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return key("UIKeyInputUpArrow");
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return key("UIKeyInputDownArrow");
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return key("UIKeyInputHome", EditKey::lineStart, shift);
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return key("UIKeyInputEnd", EditKey::lineEnd, shift);
    case GDK_KEY_Page_Up:
      return key("UIKeyInputPageUp");
    case GDK_KEY_Page_Down:
      return key("UIKeyInputPageDown");
    default:
      break;
  }
  const gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || g_unichar_iscntrl(c)) return std::nullopt;
  if (flags & (ui::KeyModifier::command | ui::KeyModifier::alternate)) {
    // Shortcuts name the key by its lower-case letter, Shift as a modifier.
    const std::string input = utf8Of(g_unichar_tolower(c));
    EditKey edit = EditKey::none;
    if (flags == ui::KeyModifier::command) {
      if (input == "a") edit = EditKey::selectAll;
      if (input == "c") edit = EditKey::copy;
      if (input == "x") edit = EditKey::cut;
      if (input == "v") edit = EditKey::paste;
    }
    return key(input, edit);
  }
  return KeyPress::typed(utf8Of(c));
}

bool isEscape(const KeyPress& key) {
  return key.edit == EditKey::none && key.modifierFlags == 0 && key.input == "UIKeyInputEscape";
}

namespace {

// The controller presented last in `window`, wherever it was presented from
// (the root's chain or a child's, such as a sheet's editor presenting a
// popover): presented views lie over the window's others, the frontmost
// last. Null when nothing is presented or on its way out.
ui::ViewController* frontmostPresentation(const ui::Window& window) {
  const auto& views = window.subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    ui::ViewController* vc = (*it)->viewController();
    if (vc && vc->presentingViewController() && !vc->isBeingDismissed()) return vc;
  }
  return nullptr;
}

}  // namespace

bool dismissWithEscape(const ui::WindowStack& stack) {
  if (ui::Window* w = ui::PointerRouter::windowWithMenu(stack)) {
    w->system().dismissMenu();
    return true;
  }
  auto all = stack.windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    ui::ViewController* top = frontmostPresentation(**it);
    if (!top) continue;  // nothing presented here
    // The frontmost presentation: a popover closes, as on a tap beside
    // it; a sheet or a cover keeps its place.
    return top->effectivePresentationStyle() == ui::ModalPresentationStyle::popover && top->interactiveDismiss();
  }
  return false;
}

bool deliverKey(ui::Window& window, const KeyPress& key) {
  if (key.edit != EditKey::text && !key.input.empty() && runKeyCommand(window, key.input, key.modifierFlags)) {
    return true;
  }
  if (key.edit == EditKey::text && runKeyCommand(window, key.input, 0)) return true;
  auto* text = dynamic_cast<ui::TextInput*>(window.firstResponder());
  return text != nullptr && edit(*text, window, key);
}

}  // namespace zorb::window
