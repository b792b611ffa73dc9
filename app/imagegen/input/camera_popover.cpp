#include "app/imagegen/input/camera_popover.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "app/imagegen/input/image_input_buttons.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/ignores_keyboard_hosting_controller.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// Places its one child at its ideal size with the child's `anchor` point
// on `point`, and takes all the space it is offered.
class AnchoredPointLayout : public ui::CustomLayout {
 public:
  AnchoredPointLayout(ui::Point point, ui::UnitPoint anchor) : point_(point), anchor_(anchor) {}
  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>&, std::any&) override {
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
  }
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&, std::vector<ui::LayoutSubview>& subviews,
                     std::any&) override {
    for (auto& s : subviews) {
      s.place({bounds.minX() + point_.x, bounds.minY() + point_.y}, anchor_, ui::ProposedSize{});
    }
  }

 private:
  ui::Point point_;
  ui::UnitPoint anchor_;
};

ui::Node popoverRow(const char* asset, const char* title, ui::EdgeInsets insets, std::function<void()> action) {
  return appui::ButtonView(std::move(action),
                           [asset, title, insets](bool pressed) {
                             ui::Node label = HStack({.alignment = ui::VerticalAlignment::center},
                                                     {CircleIconButtonLabel(asset, 48),
                                                      Text(title).fontWeight(ui::FontWeight::semibold).foregroundColor(primaryColor())})
                                                  .padding(insets);
                             return appui::pressedEffect(label, pressed);
                           })
      .accessibilityIdentifier(std::string("cameraPopover.") + asset);
}

}  // namespace

ui::Point cameraPopoverCardAnchor(const ui::Rect& buttonFrame, double inputButtonLength) {
  return {buttonFrame.midX() - inputButtonLength / 2, buttonFrame.midY() - inputButtonLength / 2 - 8};
}

ui::Node CameraPopoverSupplementaryView(std::shared_ptr<ImageInputEngine> engine, PopoverEvent event) {
  return Component([engine, event](ui::BuildContext& ctx) {
    auto buttonFrame = ctx.state<std::optional<ui::Rect>>(std::nullopt);
    auto presenting = ctx.state<bool>(false);
    auto dismiss = [engine] { engine->isPresentingCameraPopover.send(false); };
    ui::Node content = EmptyNode();
    if (buttonFrame.get()) {
      const bool open = presenting.get();
      const ui::ShapeSpec rounded{ui::ShapeKind::roundedRectangle, 28, true};
      ui::Node card =
          VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0},
                 {popoverRow("zorb-camera", "Open Camera", {12, 12, 4, 16},
                             [engine, event] {
                               if (event) event("image_feed_camera_roll_pressed_camera_button", foundation::Json::object());
                               engine->isPresentingCameraPopover.send(false);
                               engine->showCamera.send({});
                             }),
                  popoverRow("zorb-image", "Photo Library", {4, 12, 12, 16},
                             [engine] {
                               engine->isPresentingCameraPopover.send(false);
                               engine->showUploadImageGallery.send({});
                             })})
              .fixedSize()
              .background(appui::BackgroundContrastView(0.04, 0.25))
              .clipShape(rounded)
              .overlay(appui::StrokeBorder::standard(rounded).allowsHitTesting(false))
              .scaleEffect(open ? 1 : 0, ui::UnitPoint::bottomLeading())
              .opacity(open ? 1 : 0)
              .blur(open ? 0 : 10)
              .offset(0, open ? 0 : 32)
              .animation(ui::Animation::spring(0.35, 0.7), open)
              .accessibilityIdentifier("cameraPopover.card");
      content = LayoutNode(std::make_shared<AnchoredPointLayout>(cameraPopoverCardAnchor(*buttonFrame.get()),
                                                                 ui::UnitPoint::bottomLeading()),
                           {card});
    }
    // The whole screen takes the tap that closes the popover; the card's
    // buttons keep their own touches.
    return VStack({content})
        .ignoresSafeArea()
        .background(ColorNode(ui::Color::clear()))
        .contentShape({ui::ShapeKind::rectangle})
        .onTapGesture(dismiss)
        .accessibilityIdentifier("cameraPopover")
        .onReceive([engine, buttonFrame, presenting] {
          auto frames = std::make_shared<runtime::CancellableSet>();
          frames->push_back(engine->cameraPopoverButtonFrame.sink([buttonFrame](const ui::Rect& r) {
            if (buttonFrame.get() != r) buttonFrame.set(r);
          }));
          frames->push_back(engine->isPresentingCameraPopover.sink([presenting](bool p) {
            if (presenting.get() != p) presenting.set(p);
          }));
          return [frames] { frames->clear(); };
        });
  });
}

CameraPopoverSupplementaryViewController::CameraPopoverSupplementaryViewController(
    std::shared_ptr<ImageInputEngine> engine, PopoverEvent event)
    : engine_(std::move(engine)),
      event_(std::move(event)),
      blurEffectView_(std::make_shared<appui::AnimatableVisualEffectView>()) {
  blurEffectView_->maxEffectPercentage = kMaxEffectPercentage;
}

CameraPopoverSupplementaryViewController::~CameraPopoverSupplementaryViewController() = default;

void CameraPopoverSupplementaryViewController::loadView() {
  auto root = std::make_shared<ui::View>();
  root->setBackgroundColor(ui::Color::clear());
  setView(root);
  blurEffectView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  blurEffectView_->setFrame(root->bounds());
  root->addSubview(blurEffectView_);

  hosting_ = std::make_shared<appui::IgnoresKeyboardHostingController>(
      CameraPopoverSupplementaryView(engine_, event_), true);
  addChild(hosting_);
  auto hosted = hosting_->viewShared();
  hosted->setBackgroundColor(ui::Color::clear());
  hosting_->hostingView().respectsSafeArea = false;
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  hosted->setFrame(root->bounds());
  root->addSubview(hosted);

  std::weak_ptr<bool> alive = alive_;
  cancellables_.push_back(engine_->isPresentingCameraPopover.sink([this, alive](bool presenting) {
    if (alive.lock()) updateBlurForPresentation(presenting);
  }));
}

void CameraPopoverSupplementaryViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  blurEffectView_->animateFraction(0);
  fadeBlur();
}

bool CameraPopoverSupplementaryViewController::accessibilityPerformEscape() {
  engine_->isPresentingCameraPopover.send(false);
  ++screenChanged_;
  return true;
}

void CameraPopoverSupplementaryViewController::fadeBlur() {
  ui::Window* window = view()->window();
  if (!window) {
    blurEffectView_->setAlpha(0);
    return;
  }
  auto animator = ui::ViewAnimator::make(window->timeline(), *blurEffectView_);
  animator->animate({.duration = kBlurFadeDuration, .delay = 0, .timing = ui::Timing::easeInOut()},
                    [this] { blurEffectView_->setAlpha(0); });
}

void CameraPopoverSupplementaryViewController::updateBlurForPresentation(bool presenting) {
  if (presenting) {
    blurEffectView_->setAlpha(1);
    blurEffectView_->animateFraction(blurEffectView_->maxEffectPercentage);
  } else {
    blurEffectView_->animateFraction(0);
    fadeBlur();
  }
}

std::shared_ptr<CameraPopoverSupplementaryViewController> attachCameraPopover(
    ui::ViewController& host, std::shared_ptr<ImageInputEngine> engine, runtime::MainLoop& loop, PopoverEvent event,
    runtime::CancellableSet& subscriptions) {
  auto controller = std::make_shared<CameraPopoverSupplementaryViewController>(engine, std::move(event));
  controller->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  host.addChild(controller);
  auto view = controller->viewShared();
  view->setHidden(true);
  view->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view->setFrame(host.view()->bounds());
  host.view()->addSubview(view);
  std::weak_ptr<CameraPopoverSupplementaryViewController> weak = controller;
  std::weak_ptr<ImageInputEngine> weakEngine = engine;
  subscriptions.push_back(engine->isPresentingCameraPopover.sink([weak, weakEngine, &loop](bool presenting) {
    auto popover = weak.lock();
    if (!popover) return;
    if (presenting) {
      popover->view()->setHidden(false);
      return;
    }
    loop.asyncAfter(std::chrono::milliseconds(500), [weak, weakEngine] {
      auto popover = weak.lock();
      auto engine = weakEngine.lock();
      if (popover && engine && !engine->isPresentingCameraPopover.value()) popover->view()->setHidden(true);
    });
  }));
  return controller;
}

}  // namespace zorb::imagegen
