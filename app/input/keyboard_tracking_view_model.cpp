/*
 * Each keyboard event is assigned to a side by looking at the window's first responder at that
 * moment, so the side can differ from one event to the next. The raw info goes out on that side's
 * stream first; the presented flag and the shared inset follow. A handler run by that first send
 * still reads the previous inset.
 */
#include "app/input/keyboard_tracking_view_model.h"

#include "app/ui/resizable_text_view.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using Event = appui::KeyboardObserver::Event;

// The observer is built last because its callback uses the window and the inset; as the last
// member it is also destroyed first.
KeyboardTrackingViewModel::KeyboardTrackingViewModel(ui::Window& window)
    : textFieldClassNameToObserve(std::string(appui::ResizableTextView::kClassName)),
      window_(window),
      observer_(window, [this](const Info& info) { handleKeyboardChange(info); }) {}

bool KeyboardTrackingViewModel::isObservedKeyboard() const {
  const ui::View* responder = window_.firstResponder();
  if (!responder || !textFieldClassNameToObserve) return false;
  return responder->className() == *textFieldClassNameToObserve;
}

void KeyboardTrackingViewModel::setInset(double inset) {
  if (inset_ == inset) return;
  inset_ = inset;
  objectWillChange();
}

void KeyboardTrackingViewModel::handleKeyboardChange(const Info& info) {
  ZORB_ASSERT_UI_THREAD();
  const double screenHeight = window_.bounds().height();
  const double top = info.endFrame.origin.y;
  const double covered = screenHeight - info.endFrame.minY();
  // An end frame below the screen gives a negative cover, held at 0: on an 800-high screen, minY
  // 500 gives 300 and minY 850 gives 0.
  const double inset = covered >= 0 ? covered : 0;
  if (isObservedKeyboard()) {
    infoChangedByObservedKeyboard.send(info);
    switch (info.event) {
      case Event::willShow:
        // A frame that starts at the bottom edge or lower sends no true, yet the inset is still
        // updated.
        if (top < screenHeight) keyboardPresentedByObservedKeyboard.send(true);
        setInset(inset);
        break;
      case Event::didShow:
        if (top < screenHeight) keyboardPresentedByObservedKeyboard.send(true);
        break;
      case Event::willHide:
        setInset(0);
        keyboardPresentedByObservedKeyboard.send(false);
        break;
      case Event::didHide:
        keyboardPresentedByObservedKeyboard.send(false);
        break;
      default:
        break;
    }
    return;
  }
  infoChangedByOtherKeyboard.send(info);
  switch (info.event) {
    case Event::willShow:
      keyboardPresentedByOtherKeyboard.send(true);
      setInset(inset);
      break;
    case Event::willHide:
      setInset(0);
      keyboardPresentedByOtherKeyboard.send(false);
      break;
    default:
      break;
  }
}

}  // namespace zorb::input
