// NavigationBarView: the top bar's declarative tree for one snapshot of its
// inputs: the row (leading button, trailing button, and behind them the
// page segments of a signed-in user or the title of an anonymous one), the
// material background or the progressive blur of the page, and the fade of
// full-screen mode. The bar's controller rebuilds it whenever an input
// changes and hands the callbacks in.
//
// Builds declarative nodes on the main loop.
//
//   Node bar = NavigationBarView(snapshot, callbacks);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/shell/navigation/glass_navigation_segments.h"
#include "app/shell/navigation/navigation_rules.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::navigation {

struct BarSnapshot {
  appui::SidebarLayout page = appui::SidebarLayout::none;
  bool signedIn = false;
  bool temporaryChat = false;
  bool characterPresented = false;
  bool gridPresented = false;
  bool voicePresented = false;
  bool companionSelected = false;
  // The compose slot's inputs: the selected conversation has no messages,
  // it is a companion's (as last announced), and the gate
  // "ios_text_companions".
  bool messagesEmpty = true;
  bool companionConversation = false;
  bool textCompanionsGate = false;
  // The gate "ios_26_glass_navigation_bar_enabled": with it, on systems
  // from 26, the segments are the glass tabs.
  bool glassGate = false;
  bool cameraEnabled = false;
  bool showBackgroundBlur = false;
  bool fullscreen = false;
  bool enableAvatars = false;
  // The pager position the segments show (0 ... 3).
  double position = 1;
  // The position under a dragging finger, when one is over a segment.
  std::optional<int> draggedPosition;
  bool lumoraBadge = false;
  bool companionsBadge = false;
  std::string companionTitle = "Companions";
  // The segments' frames in the strip (Ask, Lumora, Companions), as last
  // measured; the indicator is placed from them.
  std::optional<ui::Rect> askFrame, lumoraFrame, companionsFrame;
  std::optional<double> leadingWidth, trailingWidth;
  ui::Font font = ui::Font::preferred(ui::TextStyle::title3);
  ui::EdgeInsets outerPadding{0, 16, 0, 16};
};

struct BarCallbacks {
  std::function<void(BarButton)> tapped;
  // A segment tapped (its position 1 to 3).
  std::function<void(int)> segmentTapped;
  std::function<void(int position, ui::Rect frame)> segmentFrame;
  // A finger sliding along the strip (past 10 points), and where it was
  // lifted; in the strip's own coordinates, as the segments' frames are.
  std::function<void(ui::Point)> segmentsDragChanged;
  std::function<void(ui::Point)> segmentsDragEnded;
  // The whole segment strip in window coordinates (signed in only).
  std::function<void(ui::Rect)> segmentsFrame;
  std::function<void(bool leading, double width)> sideWidth;
  // The bar's content in window coordinates, and the sizes it measured.
  std::function<void(ui::Rect)> barFrame;
  std::function<void(ui::Size)> contentSize;
  // The glass tabs' state (the controller's); none: the classic segments.
  GlassSegmentsModel* glass = nullptr;
};

// The Lumora and Companions badges' colour: Display P3 (0, 64, 255).
ui::Color promotionBadgeColor();

ui::Node NavigationBarView(const BarSnapshot& snapshot, const BarCallbacks& callbacks);

}  // namespace zorb::shell::navigation
