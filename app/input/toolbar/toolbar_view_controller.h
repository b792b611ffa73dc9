// ToolbarViewController: the host of the chat screen's toolbar. Its view
// covers the chat screen and is the toolbar's pass-through view, so it takes
// touches only inside the toolbar's registered regions. Inside it sit:
//
// - a background band along the bottom, no wider than 700 points scaled
//   with the text size (centred on wider screens), reaching from 100 points
//   above the keyboard (or the bottom safe area) to the bottom edge; it is
//   hidden for a conversation without messages, shown for one with a server
//   id, and faded in (0.3 s, after 0.3 s) for the first turn of a new one;
// - the declarative toolbar in a hosting controller that ignores the
//   keyboard by itself, pinned to the top of the keyboard before system 26
//   and to the bottom safe area from 26 on. The version is read once, when
//   the view loads, and decides the band's guide as well.
//
// Selected-conversation changes reach the band at most once per 0.2 s, the
// last of a burst always.
//
// Lives on the main loop. The chat screen controller makes one and adds it
// as a child covering its own bounds.
//
//   auto toolbar = std::make_shared<ToolbarViewController>(ToolbarViewController::Dependencies{
//       .loop = loop, .toolbar = toolbarModel, .content = ToolbarContent(...),
//       .selectedConversationChanged = store.list().selectedConversationChanged()});
#pragma once

#include <memory>
#include <optional>

#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/conversation.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::input {

class ToolbarViewController final : public ui::ViewController {
 public:
  struct Dependencies {
    runtime::MainLoop& loop;
    std::shared_ptr<ToolbarViewModel> toolbar;
    // The declarative toolbar.
    ui::Node content;
    runtime::Publisher<models::Conversation> selectedConversationChanged;
    // None: the version the app runs as.
    std::optional<ui::SystemVersion> systemVersion;
  };

  // What the band does for a selected conversation.
  enum class BandChange { hide, show, fadeIn };
  static BandChange bandChange(const models::Conversation& conversation);
  static constexpr double kTrackingHeight = 100;
  static constexpr double kMaxWidth = 700;
  // 700 points scaled with the body text size.
  static double scaledMaxWidth(const ui::TraitCollection& traits);

  explicit ToolbarViewController(Dependencies dependencies);
  std::string className() const override { return "ToolbarViewController"; }

  void loadView() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

  ui::View& toolbarBackgroundView() const { return *background_; }
  ui::View& toolbarTrackingView() const { return *tracking_; }
  const std::shared_ptr<ui::HostingController>& hostingController() const { return hosting_; }
  // Whether the toolbar and the band follow the safe area (system 26 on)
  // rather than the keyboard.
  bool followsSafeArea() const { return followsSafeArea_; }
  const std::shared_ptr<ui::LayoutConstraint>& toolbarBackgroundWidthConstraint() const { return widthConstraint_; }
  // The animator of the band's fades; none before the first.
  const std::shared_ptr<ui::ViewAnimator>& bandAnimator() const { return bandAnimator_; }

 private:
  void applyBandChange(BandChange change);

  Dependencies d_;
  std::shared_ptr<ui::View> background_;
  std::shared_ptr<ui::View> tracking_;
  std::shared_ptr<ui::HostingController> hosting_;
  std::shared_ptr<ui::LayoutConstraint> widthConstraint_;
  std::shared_ptr<ui::ViewAnimator> bandAnimator_;
  bool followsSafeArea_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::input
