/*
 * Records what an app asks of the system and lets a caller act as the user by answering alerts,
 * share sheets and menus. Answering marks the alert, sheet or menu as closed before its callbacks
 * run, so a callback finds it already ended and a second answer is refused.
 */
#include "platform/ui/views/system_recorder.h"

#include <utility>

namespace zorb::ui {

void Pasteboard::setString(const std::string& s) {
  items_ = {{{"public.utf8-plain-text", s}}};
  // Counted before `written` runs, so the listener sees the new count.
  ++changeCount_;
  if (written) written(items_);
}

void Pasteboard::setItems(std::vector<Item> items) {
  items_ = std::move(items);
  ++changeCount_;
  if (written) written(items_);
}

void Pasteboard::receive(std::vector<Item> items) {
  items_ = std::move(items);
  ++changeCount_;
}

std::optional<std::string> Pasteboard::string() const {
  // Item order outranks type order: an earlier item holding only "public.text" wins over a later
  // one with "public.utf8-plain-text".
  for (const auto& item : items_) {
    for (const char* type : {"public.utf8-plain-text", "public.plain-text", "public.text"}) {
      auto it = item.find(type);
      if (it != item.end()) return it->second;
    }
  }
  return std::nullopt;
}

// openURL calls `canOpenURL` without testing it, so it needs a callable value from the start;
// `opener` may stay empty.
SystemRecorder::SystemRecorder() : canOpenURL([](const std::string&) { return true; }) {}

void SystemRecorder::haptic(HapticKind k) { haptics.push_back(k); }

void SystemRecorder::openURL(const std::string& url, std::function<void(bool)> completion) {
  // `opener` is not reached when `canOpenURL` refuses, and only successes are recorded.
  bool ok = canOpenURL(url) && (!opener || opener(url));
  if (ok) openedURLs.push_back(url);
  if (completion) completion(ok);
}

bool SystemRecorder::chooseAlertAction(std::size_t index, const std::string& title) {
  if (index >= alerts.size() || alerts[index].dismissed) return false;
  for (auto& action : alerts[index].actions) {
    if (action.title == title) {
      alerts[index].dismissed = true;
      // The handler is copied because it may show another alert, which can move the vector's
      // storage and leave `action` dangling. For the same reason the loop returns without touching
      // `action` again.
      auto handler = action.handler;
      if (handler) handler();
      return true;
    }
  }
  return false;
}

bool SystemRecorder::finishShare(std::size_t index, bool completed, std::optional<std::string> activityType) {
  if (index >= shares.size() || shares[index].finished) return false;
  ShareRecord& share = shares[index];
  share.finished = true;
  // Both completions are copied before either runs: the first may add a share sheet and so
  // invalidate `share`.
  auto completion = share.completion;
  auto activityCompletion = share.activityCompletion;
  if (completion) completion(completed);
  if (activityCompletion) activityCompletion(std::move(activityType), completed);
  return true;
}

std::string AlertRecord::shownFieldText(std::size_t field) const {
  if (field >= textFieldTexts.size()) return {};
  const std::string& text = textFieldTexts[field];
  if (!isSecureField(field)) return text;
  std::string dots;
  // One dot per character: continuation bytes of UTF-8 add none.
  for (unsigned char c : text) {
    // "é" is the bytes C3 A9: C3 adds a dot, A9 masks to 80 and adds none.
    if ((c & 0xC0) != 0x80) dots += "\u2022";
  }
  return dots;
}

bool SystemRecorder::typeInAlert(std::size_t index, std::size_t field, const std::string& text) {
  if (index >= alerts.size() || alerts[index].dismissed) return false;
  AlertRecord& alert = alerts[index];
  if (field >= alert.textFieldPlaceholders.size()) return false;
  // The placeholders decide which fields exist; texts grow on demand. Typing into field 2 first
  // leaves fields 0 and 1 empty.
  if (alert.textFieldTexts.size() <= field) alert.textFieldTexts.resize(field + 1);
  alert.textFieldTexts[field] = text;
  if (field < alert.textFieldChanged.size() && alert.textFieldChanged[field]) alert.textFieldChanged[field](text);
  return true;
}

void SystemRecorder::showMenu(std::shared_ptr<Menu> menu, std::function<void()> willEnd, std::optional<Rect> source) {
  // The old menu ends first, while its own `menuWillEnd` is still in place to be run.
  if (menuOpen) dismissMenu();
  menus.push_back(std::move(menu));
  menuOpen = true;
  menuSource = source;
  menuWillEnd = std::move(willEnd);
}

void SystemRecorder::dismissMenu() {
  if (!menuOpen) return;
  menuOpen = false;
  // Emptied before the call, so the callback runs once even if it dismisses again.
  if (auto end = std::exchange(menuWillEnd, nullptr)) end();
}

bool SystemRecorder::chooseMenuAction(const std::string& title) {
  if (!menuOpen || menus.empty()) return false;
  const MenuAction* action = menus.back()->find(title);
  if (!action || action->disabled) return false;
  // Copied before dismissing, because `action` points into the menu and the end callback runs in
  // between.
  auto handler = action->handler;
  dismissMenu();
  if (handler) handler();
  return true;
}

// Searches depth first and returns the first match, as a pointer into the menu tree that lasts
// only as long as the tree does.
const MenuAction* Menu::find(const std::string& t) const {
  for (const auto& child : children) {
    if (const auto* a = std::get_if<MenuAction>(&child)) {
      if (a->title == t) return a;
    } else if (const auto& sub = std::get<std::shared_ptr<Menu>>(child)) {
      if (const MenuAction* found = sub->find(t)) return found;
    }
  }
  return nullptr;
}

}  // namespace zorb::ui
