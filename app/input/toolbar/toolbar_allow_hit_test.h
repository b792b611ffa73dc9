// ToolbarAllowHitTest: makes a toolbar control take touches. The control's
// frame in window coordinates is kept in the toolbar view model's table of
// touch regions under the control's key while the control is on screen and
// active; the toolbar's pass-through root view takes a touch only inside
// one of those regions.
//
// Every frame change rewrites the region; becoming inactive or leaving the
// screen removes it. The last measured frame survives deactivation, so
// reactivation registers it at once (and removes the key when nothing has
// been measured yet). Two controls sharing a key overwrite each other.
//
// Lives on the main loop.
//
//   Node row = ToolbarAllowHitTest(jumpButton, toolbar, "JumpDownWrapper", !isAtBottom);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/input/toolbar/toolbar_view_model.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::input {

// The registration of one control, as the modifier drives it.
class ToolbarHitTestRegion {
 public:
  ToolbarHitTestRegion(std::weak_ptr<ToolbarViewModel> toolbar, std::string key, bool isActive)
      : toolbar_(std::move(toolbar)), key_(std::move(key)), isActive_(isActive) {}

  void frameChanged(ui::Rect frame);
  void activeChanged(bool isActive);
  void appeared();
  void disappeared();

  bool isActive() const { return isActive_; }
  const std::optional<ui::Rect>& frame() const { return frame_; }

 private:
  // Sets the key to the last frame, or removes it without one.
  void registerFrame();

  std::weak_ptr<ToolbarViewModel> toolbar_;
  std::string key_;
  bool isActive_;
  std::optional<ui::Rect> frame_;
};

ui::Node ToolbarAllowHitTest(ui::Node content, const std::shared_ptr<ToolbarViewModel>& toolbar, std::string key,
                             bool isActive = true);

// "toolbarAllowsButtonPresses": whether the toolbar's controls take presses
// (false for a moment after a swipe dismissed the keyboard). The toolbar
// hands the switch down as an environment object; a control reads it with
// `toolbarAllowsButtonPresses`, which evaluates that control again when the
// switch flips and nothing else, so the end of the pause draws no toolbar
// whose controls do not read it.
class ToolbarButtonPresses : public ui::ObservableObject {
 public:
  bool allowed() const { return allowed_; }
  // A value equal to the present one notifies nobody.
  void set(bool allowed);

 private:
  bool allowed_ = true;
};

// The switch the toolbar hands down, observed by the caller's component;
// true outside a toolbar.
bool toolbarAllowsButtonPresses(ui::BuildContext& ctx);

}  // namespace zorb::input
