// The top bar's rules as plain functions: what the page segments draw for a
// pager position (opacity, the indicator under them, the segment under a
// finger, the promotion badges), how a segment pick becomes a page request
// and pager progress becomes the shown position, which buttons the bar row
// shows for a page and session, the centre's side inset, and the
// backgrounds behind the bar for each page.
//
// Plain values and pure functions; any thread.
//
//   segmentOpacity(2, 1.5);                       // 0.5
//   shownPosition(0.3, 0.8);                      // 0.7: left progress wins
//   barRow(SidebarLayout::lumora, true).trailing;  // BarButton::canvas
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/sidebar_layout_alias.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/rect.h"

namespace zorb::shell::navigation {

// Pager positions: 0 sidebar, 1 chat (Ask), 2 Lumora, 3 companions.
inline constexpr int kAskPosition = 1;

// 1 - |v - k| limited to 0.5 ... 1.
double segmentOpacity(int position, double selection);

struct Indicator {
  double centerX = 0;
  double height = 0;
  bool operator==(const Indicator&) const = default;
};
// The indicator for `position` over the segments' frames (Ask first). The
// list index is one less than the position; positions beyond the last
// segment continue its last step; positions below Ask stay under Ask.
Indicator indicatorPosition(const std::vector<ui::Rect>& segments, double position);

// The position of the segment under `point` (1, 2 or 3); an absent or empty
// frame holds nothing.
std::optional<int> segmentIndexAt(const std::optional<ui::Rect>& ask, const std::optional<ui::Rect>& lumora,
                                  const std::optional<ui::Rect>& companions, ui::Point point);

bool lumoraBadgeActive(bool badgeHiddenGate, bool hasTappedOnLumoraTab);
// Only after the app has been opened `threshold` times (default 5).
bool companionsBadgeActive(long appOpenCount, long threshold, bool hasTappedOnCompanionsTab);

// The page a written selection asks for: whole positions 0 to 3 only.
std::optional<appui::SidebarLayout> pageForSelection(double selection);
// The shown position from the pager's left and right progress: the left
// progress wins whenever it is above 0.
double shownPosition(double leftProgress, double rightProgress);

// `compose` is the chat page's slot: it stands for the close-companion,
// temporary-chat or new-conversation button (`composeSlotButton`).
enum class BarButton { none, sidebar, newConversation, compose, canvas, companion, signIn, temporaryChat, closeConversation };

struct BarRow {
  BarButton leading = BarButton::none;
  BarButton trailing = BarButton::none;
  // The row is drawn dark whatever the appearance.
  bool forcedDark = false;
  bool operator==(const BarRow&) const = default;
};
BarRow barRow(appui::SidebarLayout page, bool signedIn);

// The button the compose slot shows: closing a companion's conversation
// (with the text-companions gate on), the temporary-chat switch while the
// conversation is empty and voice mode is not shown, else a new
// conversation.
BarButton composeSlotButton(bool companionConversation, bool textCompanionsGate, bool messagesEmpty,
                            bool voicePresented);

// The Companions segment's title: "Companions" while the grid is open on
// the companions page; else the selected companion's name; else the stored
// last companion's, renamed as the loaded configuration names it (not
// listed there: "Companions"; no configuration: its stored name).
struct CompanionTitleInputs {
  bool companionsPageShown = false;
  bool gridPresented = false;
  std::optional<std::string> selectedCompanionName;
  // The stored last companion's id and name.
  std::optional<std::string> lastCompanionID;
  std::optional<std::string> lastCompanionName;
  // The configured characters (id, name); none without a configuration.
  std::optional<std::vector<std::pair<std::string, std::string>>> configuredCharacters;
};
std::string companionTitle(const CompanionTitleInputs& inputs);

// The centre's horizontal inset: the wider side group's width less 26,
// limited to 0 ... 46.
double primarySideInset(std::optional<double> leadingWidth, std::optional<double> trailingWidth);

struct BarBackground {
  bool material = false;
  bool divider = false;
  bool variableBlur = false;
  bool operator==(const BarBackground&) const = default;
};
BarBackground barBackground(appui::SidebarLayout page, bool cameraEnabled, bool showBackgroundBlur,
                            bool gridPresented, bool companionSelected, bool voicePresented);

}  // namespace zorb::shell::navigation
