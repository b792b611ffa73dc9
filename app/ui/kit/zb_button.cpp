/*
 * Splits registrations between two stores: tap entries run by the button's own recogniser, and
 * control entries that remember the ids of actions added to the underlying control. The system
 * version given at construction decides whether touch-up-inside goes to the first; other events go
 * to the second. Removal follows the same split, so both must stay in step.
 */
#include "app/ui/kit/zb_button.h"

#include <algorithm>

#include "app/ui/kit/press_animation.h"

namespace zorb::appui {

ZBButton::~ZBButton() {
  // The recogniser's action captures a bare pointer to this button, so it is detached before the
  // members go.
  if (tapGesture_) removeGestureRecognizer(tapGesture_.get());
  tapGesture_.reset();
  tapTargets_.clear();
}

void ZBButton::addTarget(const std::shared_ptr<ui::View>& target, const std::string& action, TargetAction run,
                         unsigned events) {
  if (!routesTapsThroughGesture() || !(events & ui::ControlEvent::touchUpInside)) {
    addToControl(target, action, std::move(run), events);
    return;
  }
  // The action is copied, not moved, because the remaining events may still need it below.
  tapTargets_.push_back({target, action, run});
  if (!tapGesture_) {
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>();
    tapGesture_->addAction([this](ui::GestureRecognizer&) { handleTapGesture(); });
    addGestureRecognizer(tapGesture_);
  }
  // One call can land in both stores: touch-up-inside combined with another event leaves a tap
  // entry and a control entry under the same name.
  const unsigned rest = events & ~ui::ControlEvent::touchUpInside;
  if (rest) addToControl(target, action, std::move(run), rest);
}

void ZBButton::removeTarget(const std::string& action, unsigned events) {
  if (!routesTapsThroughGesture() || !(events & ui::ControlEvent::touchUpInside)) {
    removeFromControl(action, events);
    return;
  }
  if (!action.empty()) {
    std::erase_if(tapTargets_, [&](const TapTarget& t) { return t.action == action; });
  }
  // The recogniser goes with the last tap entry; a later registration makes a new one.
  if (tapTargets_.empty() && tapGesture_) {
    removeGestureRecognizer(tapGesture_.get());
    tapGesture_.reset();
  }
  const unsigned rest = events & ~ui::ControlEvent::touchUpInside;
  if (rest) removeFromControl(action, rest);
}

void ZBButton::handleTapGesture() {
  // A copy: an action may change the registrations.
  const std::vector<TapTarget> targets = tapTargets_;
  for (const TapTarget& t : targets) {
    // The lock keeps the target alive while its action runs. An entry whose target is gone is
    // skipped but stays in the list.
    if (auto target = t.target.lock()) t.run(*target, *this);
  }
}

void ZBButton::addToControl(const std::shared_ptr<ui::View>& target, const std::string& action, TargetAction run,
                            unsigned events) {
  std::weak_ptr<ui::View> weak = target;
  // The cast holds because the action is added to this very button, which is therefore the sender.
  const int id = addAction(events, [weak, run = std::move(run)](ui::Control& sender) {
    if (auto t = weak.lock()) run(*t, static_cast<ZBButton&>(sender));
  });
  // The control removes actions by id, so the name has to be kept here for a later removal by
  // name.
  controlEntries_.push_back({id, action, events});
}

void ZBButton::removeFromControl(const std::string& action, unsigned events) {
  if (action.empty()) return;
  // The predicate also unregisters the action, so the entry and its id in the control disappear
  // together.
  std::erase_if(controlEntries_, [&](const ControlEntry& e) {
    if (e.action != action || !(e.events & events)) return false;
    removeAction(e.id);
    return true;
  });
}

void ZBButton::touchesBegan(const std::vector<ui::Touch*>& touches) {
  Button::touchesBegan(touches);
  pressAnimation(*this, PressPhase::down);
}

void ZBButton::touchesEnded(const std::vector<ui::Touch*>& touches) {
  Button::touchesEnded(touches);
  animateUp();
}

void ZBButton::touchesCancelled(const std::vector<ui::Touch*>& touches) {
  Button::touchesCancelled(touches);
  animateUp();
}

// Ended and cancelled touches both come here, so a press that was animated down is released either
// way.
void ZBButton::animateUp() { pressAnimation(*this, PressPhase::up); }

}  // namespace zorb::appui
