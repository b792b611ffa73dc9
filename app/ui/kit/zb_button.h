// ZBButton: a system button with the press feedback of the transcript's
// tappable elements (see press_animation.h).
//
// Actions come as (target, name, action) through addTarget: the target is
// held weakly and an action whose target is gone is skipped. On systems
// before 18 the touch-up-inside part of a registration is routed through a
// tap gesture recogniser of the button's own, which exists exactly while
// some touch-up-inside entry does; from 18 on every registration goes to
// the button's own event tracking. Plain `addAction` works as on any
// control.
//
// Lives on the main loop.
//
//   auto button = std::make_shared<ZBButton>();
//   button->addTarget(owner, "pressedForwardButton",
//                     [](ui::View& target, ZBButton&) { ... }, ui::ControlEvent::touchUpInside);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::appui {

class ZBButton : public ui::Button {
 public:
  // Runs with the (still present) target and the button.
  using TargetAction = std::function<void(ui::View& target, ZBButton& sender)>;
  struct TapTarget {
    std::weak_ptr<ui::View> target;
    std::string action;
    TargetAction run;
  };

  explicit ZBButton(const ui::Rect& frame = {}, ui::SystemVersion system = ui::SystemVersion::current())
      : Button(frame), system_(system) {}
  ~ZBButton() override;
  std::string className() const override { return "ZBButton"; }

  const double downDuration = 0.1;
  const double upDuration = 0.5;

  // Registers `run` under the name `action` for `events`.
  void addTarget(const std::shared_ptr<ui::View>& target, const std::string& action, TargetAction run,
                 unsigned events);
  // Removes every registration named `action` for `events` (whatever its
  // target); an empty name removes nothing.
  void removeTarget(const std::string& action, unsigned events);

  const std::vector<TapTarget>& tapTargets() const { return tapTargets_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
  // Sends each tap entry whose target is present, in order.
  virtual void handleTapGesture();

  void touchesBegan(const std::vector<ui::Touch*>& touches) override;
  void touchesEnded(const std::vector<ui::Touch*>& touches) override;
  void touchesCancelled(const std::vector<ui::Touch*>& touches) override;

 protected:
  virtual void animateUp();

 private:
  struct ControlEntry {
    int id;
    std::string action;
    unsigned events;
  };
  bool routesTapsThroughGesture() const { return !system_.isAtLeast(18); }
  void addToControl(const std::shared_ptr<ui::View>& target, const std::string& action, TargetAction run,
                    unsigned events);
  void removeFromControl(const std::string& action, unsigned events);

  ui::SystemVersion system_;
  std::vector<TapTarget> tapTargets_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  std::vector<ControlEntry> controlEntries_;
};

}  // namespace zorb::appui
