// The pieces every account-recovery step is built from:
// - RecoveryStepView: the page: a scrolling column with the logo, a large
//   title, an optional description and the step's content; a short page
//   fills the screen and centres, a long one scrolls.
// - ScrollInsetRow: a row of secondary actions over a blurred backdrop,
//   pinned to the bottom edge as the page's bottom inset.
// - ActionButton: the capsule text button of every step.
// - TryAnotherWayView: the bottom row of the second-factor step before a
//   device is chosen; it signs out, back to the sign-in screen.
// Lengths are given at the standard text size and scale with it.
//
// Declarative nodes; built and run on the main loop.
//
//   Node page = RecoveryStepView("Account Deleted", "...", ActionButton("Re-enable account", blue, restore),
//                                ScrollInsetRow(HStack({ActionButton("Logout", faint, logout), Spacer()})));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::session {
class ZorbModel;
}

namespace zorb::session::screens {

struct RecoveryStepOptions {
  double verticalPadding = 48;
  double horizontalPadding = 20;
  double topSpacing = 20;
  double outerSpacing = 30;
};

// `bottomBar` is placed as the bottom inset of the page (an empty node for none).
ui::Node RecoveryStepView(std::string title, std::optional<std::string> description, ui::Node content,
                          ui::Node bottomBar, RecoveryStepOptions options = {});

ui::Node ScrollInsetRow(ui::Node content, double outerPadding = 20);

ui::Node ActionButton(std::string title, std::optional<ui::Color> fillColor, std::function<void()> action,
                      double verticalPadding = 12, double horizontalPadding = 20);

ui::Node TryAnotherWayView(std::shared_ptr<ZorbModel> model);

// Clears the recovery status, then signs out (the "Logout" of the steps).
void signOutOfRecovery(const std::shared_ptr<ZorbModel>& model);

}  // namespace zorb::session::screens
