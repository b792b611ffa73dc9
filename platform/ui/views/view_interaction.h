// ViewInteraction: how a view takes part in events: whether it takes
// touches, the gesture recognisers attached to it, and its first-responder
// state (text input and the keyboard).
//
// Lives on the main loop, as a part of its View and never apart from it.
// The view owns its recognisers; one added to another view moves there.
//
//   auto tap = std::make_shared<TapGestureRecognizer>();
//   card->addGestureRecognizer(tap);
//   field->becomeFirstResponder();  // false when not in a window
#pragma once

#include <memory>
#include <vector>

namespace zorb::ui {

class GestureRecognizer;
class View;

class ViewInteraction {
 public:
  ViewInteraction(const ViewInteraction&) = delete;
  ViewInteraction& operator=(const ViewInteraction&) = delete;

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  // Does nothing for a recogniser that is not this view's.
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // Hit testing skips a view that takes no touches, and its subviews.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

  // False when the view is in no window or cannot become first responder.
  bool becomeFirstResponder();
  // True when the view is not (or no longer) first responder.
  bool resignFirstResponder();
  bool isFirstResponder() const;

 protected:
  ViewInteraction() = default;
  ~ViewInteraction() = default;

 private:
  View& self();
  const View& self() const;

  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
};

}  // namespace zorb::ui
