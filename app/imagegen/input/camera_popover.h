// The camera popover of the image tab: a small dark card anchored above the
// input row's camera button with "Open Camera" and "Photo Library", over a
// light blur of the chat screen; a tap outside the card, the accessibility
// escape, the field's focus and the sidebar opening close it.
//
//  - CameraPopoverSupplementaryViewController: kept over the chat screen for
//    the screen's life; owns the blur (springing to 0.08 when shown, fading
//    out over 0.35 s when closed) and hosts the content.
//  - CameraPopoverSupplementaryView: a full-screen tap catcher and the card,
//    placed from the camera button's reported frame; nothing is drawn until
//    a frame has arrived. The card grows out of the button's top-leading
//    corner and shrinks back into it.
//  - attachCameraPopover: what the chat screen does with the controller:
//    adds it hidden, dark, filling the screen; unhides it when the popover
//    opens and hides it 0.5 s after a close, unless it opened again.
//
// Everything is driven by the engine's `isPresentingCameraPopover`.
//
// Main loop only. The controller holds the engine (shared).
//
//   auto popover = attachCameraPopover(chatController, engine, loop, event);
//   engine->isPresentingCameraPopover.send(true);  // shown above the button
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/imagegen/input/image_input_engine.h"
#include "app/ui/animatable_visual_effect_view.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::imagegen {

using PopoverEvent = std::function<void(const std::string& name, const foundation::Json& properties)>;

// The card's placement for a camera button frame: the card's bottom-leading
// corner 8 points above the top-leading corner of a square of
// `inputButtonLength` centred on the button.
ui::Point cameraPopoverCardAnchor(const ui::Rect& buttonFrame, double inputButtonLength = 48);

ui::Node CameraPopoverSupplementaryView(std::shared_ptr<ImageInputEngine> engine, PopoverEvent event);

class CameraPopoverSupplementaryViewController : public ui::ViewController {
 public:
  static constexpr double kMaxEffectPercentage = 0.08;
  static constexpr double kBlurFadeDuration = 0.35;

  CameraPopoverSupplementaryViewController(std::shared_ptr<ImageInputEngine> engine, PopoverEvent event);
  ~CameraPopoverSupplementaryViewController() override;
  std::string className() const override { return "CameraPopoverSupplementaryViewController"; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  // The assistive escape gesture: closes the popover and announces a screen
  // change; handled.
  bool accessibilityPerformEscape();

  appui::AnimatableVisualEffectView& blurEffectView() const { return *blurEffectView_; }
  int screenChangedAnnouncements() const { return screenChanged_; }

 private:
  void updateBlurForPresentation(bool presenting);
  void fadeBlur();

  std::shared_ptr<ImageInputEngine> engine_;
  PopoverEvent event_;
  std::shared_ptr<appui::AnimatableVisualEffectView> blurEffectView_;
  std::shared_ptr<ui::HostingController> hosting_;
  runtime::CancellableSet cancellables_;
  int screenChanged_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Adds the popover's controller to `host` (hidden, dark, filling its view)
// and shows and hides it with the engine's presentation state. The
// subscription lives in `subscriptions`.
std::shared_ptr<CameraPopoverSupplementaryViewController> attachCameraPopover(
    ui::ViewController& host, std::shared_ptr<ImageInputEngine> engine, runtime::MainLoop& loop, PopoverEvent event,
    runtime::CancellableSet& subscriptions);

}  // namespace zorb::imagegen
