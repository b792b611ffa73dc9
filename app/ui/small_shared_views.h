// Small shared views, each complete in itself:
//  - LazyImageView: a remote picture through the image pipeline, faded in
//    when it arrives; clear space while loading or after a failure (which
//    is logged each time the failed state comes on screen).
//  - MaterialHeaderView: a blurred, tinted bar background with an optional
//    hairline divider along its bottom that fades in and out.
//  - NoInternetConnectionView: a capsule saying the connection is lost that
//    starts one retry when tapped.
//  - RouteButtonView: the audio-route picker button it is given.
//  - SharedTipView: a tip bubble with a diamond arrow pointing out of it at
//    `arrowAlignment`.
// Lengths given as metrics scale with the user's text size.
//
// Declarative nodes; built on the main loop.
//
//   Node header = MaterialHeaderView(ColorPalette::backgroundUIColor(), isScrolled);
//   Node tip = SharedTipView({.arrowAlignment = Alignment::bottom(), .title = "Hold to speak"});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/authenticated_asset_requests.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/route_picker_view.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

ui::Node LazyImageView(AuthenticatedRequest imageRequest, ui::ContentMode contentMode = ui::ContentMode::scaleAspectFill);

ui::Node MaterialHeaderView(ui::Color color, bool showsDivider);

struct NoInternetConnectionMetrics {
  double spacing = 9;
  double verticalPadding = 8;
  double horizontalPadding = 16;
};
// `retry` restarts the backend connection (the session model's reachability
// check); its outcome is not shown.
ui::Node NoInternetConnectionView(std::function<void()> retry, NoInternetConnectionMetrics metrics = {});

ui::Node RouteButtonView(std::shared_ptr<ui::RoutePickerView> routePickerView);

struct SharedTip {
  ui::Alignment arrowAlignment = ui::Alignment::bottom();
  std::optional<std::string> image;
  std::string title;
  ui::Color iconColor = ui::Color::white();
  ui::Color foregroundColor = ui::Color::white();
  ui::Color backgroundColor = ui::Color::black();
  std::function<void()> action;
  double horizontalSpacing = 9;
  double horizontalPadding = 14;
  double verticalPadding = 10;
  double arrowLength = 18;
  double arrowHorizontalPadding = 28;
  double arrowVerticalPadding = 3;
};
ui::Node SharedTipView(SharedTip tip);

// Where the arrow's centre sits in a bubble of `size`.
ui::Point sharedTipArrowCenter(ui::Size size, ui::Alignment alignment, double horizontalInset, double verticalInset);

}  // namespace zorb::appui
