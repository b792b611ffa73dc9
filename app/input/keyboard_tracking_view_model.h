// KeyboardTrackingViewModel: tells the keyboard of the composer's own text
// view apart from any other keyboard and turns the window's keyboard
// notifications into a stream and a presented flag for each side, plus one
// bottom inset shared by both.
//
// The composer's keyboard is the one whose first responder (found in the
// window's root view) has the composer text view's class name. Its side also
// reacts to the did-events and counts a keyboard as presented only when its
// end frame starts above the screen's bottom; the other side reacts to the
// will-events only. The inset changes only on will-show and will-hide.
//
// Lives on the main loop. One per app, made by the app-wide view model; the
// window must outlive it.
//
//   KeyboardTrackingViewModel tracking(window);
//   auto sub = tracking.keyboardPresentedByObservedKeyboard.sink([&](bool up) { ... });
#pragma once

#include <optional>
#include <string>

#include "app/conversation/keyboard_changes.h"
#include "app/ui/keyboard_observer.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/state.h"

namespace zorb::ui {
class Window;
}

namespace zorb::input {

// Its changes and the composer keyboard's flag are the conversation
// screen's `conversation::KeyboardChanges`.
class KeyboardTrackingViewModel : public ui::ObservableObject, public conversation::KeyboardChanges {
 public:
  using Info = appui::KeyboardObserver::Info;

  explicit KeyboardTrackingViewModel(ui::Window& window);
  KeyboardTrackingViewModel(const KeyboardTrackingViewModel&) = delete;
  KeyboardTrackingViewModel& operator=(const KeyboardTrackingViewModel&) = delete;

  // The class name of the composer's text view; none: every keyboard is
  // another keyboard.
  std::optional<std::string> textFieldClassNameToObserve;

  // How far the current keyboard covers the screen from its bottom edge.
  double keyboardAdditionalBottomInset() const { return inset_; }
  runtime::CurrentValueSubject<bool> keyboardPresentedByOtherKeyboard{false};

  void handleKeyboardChange(const Info& info);
  bool isObservedKeyboard() const;

 private:
  void setInset(double inset);

  ui::Window& window_;
  double inset_ = 0;
  appui::KeyboardObserver observer_;
};

}  // namespace zorb::input
