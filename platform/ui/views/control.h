// Control: a view that tracks touches into states (highlighted, selected,
// disabled) and sends events to its actions (target-action with callbacks).
//
// Lives on the main loop. Actions are callbacks kept by the control; the
// returned id removes one.
//
//   button->addAction(ControlEvent::touchUpInside, [&](Control&) { send(); });
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/views/view.h"

namespace zorb::ui {

namespace ControlEvent {
inline constexpr unsigned touchDown = 1u << 0;
inline constexpr unsigned touchDownRepeat = 1u << 1;
inline constexpr unsigned touchDragInside = 1u << 2;
inline constexpr unsigned touchDragOutside = 1u << 3;
inline constexpr unsigned touchDragEnter = 1u << 4;
inline constexpr unsigned touchDragExit = 1u << 5;
inline constexpr unsigned touchUpInside = 1u << 6;
inline constexpr unsigned touchUpOutside = 1u << 7;
inline constexpr unsigned touchCancel = 1u << 8;
inline constexpr unsigned valueChanged = 1u << 12;
inline constexpr unsigned primaryActionTriggered = 1u << 13;
inline constexpr unsigned menuActionTriggered = 1u << 14;
inline constexpr unsigned editingDidBegin = 1u << 16;
inline constexpr unsigned editingChanged = 1u << 17;
inline constexpr unsigned editingDidEnd = 1u << 18;
inline constexpr unsigned editingDidEndOnExit = 1u << 19;
}  // namespace ControlEvent

namespace ControlState {
inline constexpr unsigned normal = 0;
inline constexpr unsigned highlighted = 1;
inline constexpr unsigned disabled = 2;
inline constexpr unsigned selected = 4;
inline constexpr unsigned focused = 8;
}  // namespace ControlState

class Control : public View {
 public:
  using Action = std::function<void(Control&)>;
  explicit Control(const Rect& frame = {}) : View(frame) {}
  std::string className() const override { return "Control"; }

  int addAction(unsigned events, Action action);
  void removeAction(int id);
  // Runs the actions registered for any of `events`, in the order added.
  void sendActions(unsigned events);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  unsigned state() const;
  // Called after any state flag changes.
  virtual void stateDidChange() {}

  View* hitTest(Point p) override;
  bool allowsAncestorGesture(const GestureRecognizer& g) const override;
  void touchesBegan(const std::vector<Touch*>& touches) override;
  void touchesMoved(const std::vector<Touch*>& touches) override;
  void touchesEnded(const std::vector<Touch*>& touches) override;
  void touchesCancelled(const std::vector<Touch*>& touches) override;

 private:
  struct Entry {
    int id;
    unsigned events;
    Action action;
  };
  bool touchInside(const Touch& t) const;
  std::vector<Entry> actions_;
  int nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool wasInside_ = false;
};

}  // namespace zorb::ui
