// TrafficBannerView: one short server-configured notice (a TrafficBanner)
// as a rounded, softly highlighted strip: the banner's optional symbol, its
// title (a localisation key that may carry inline links, drawn in the
// accent colour) and a close button. Closing hides the banner for as long
// as the view stays in its screen; nothing is stored.
//
// bannerFrame is the strip's frame (paddings, highlight backdrop, outline
// and the fade-and-scale transition) that other banners share.
//
// Declarative nodes; built and run on the main loop.
//
//   Node prompt = TrafficBannerView(banner, {.shown = true, .horizontalSpacing = 12,
//                                            .horizontalPadding = 14, .verticalPadding = 9,
//                                            .cornerRadius = 16});
#pragma once

#include <string>

#include "app/models/traffic_banner_config.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/text/attributed_string.h"

namespace zorb::appui {

struct TrafficBannerOptions {
  // The initial value of the view's `shown` state.
  bool shown = true;
  // The three lengths below are given at the standard text size and grow
  // with the user's text size (relative to body text).
  double horizontalSpacing = 12;
  double horizontalPadding = 14;
  double verticalPadding = 9;
  double cornerRadius = 16;
};

ui::Node TrafficBannerView(models::TrafficBanner banner, TrafficBannerOptions options = {});

// The banner frame around `items`, already scaled lengths.
ui::Node bannerFrame(ui::Node items, double horizontalPadding,
                     double verticalPadding, double cornerRadius);

// The title text: inline markdown links "[text](url)" become link runs (the
// rest, brackets without a following "(url)" included, stays as written).
ui::AttributedString bannerTitleText(const std::string& title);

}  // namespace zorb::appui
