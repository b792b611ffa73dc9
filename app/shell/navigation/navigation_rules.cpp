/*
 * Works out what the top bar shows from plain inputs: segment opacity, indicator geometry, badges,
 * titles, buttons, insets and backgrounds. Nothing here keeps state, so calls may come in any
 * order. The functions share one position scale: shownPosition produces it, segmentOpacity and
 * indicatorPosition read it, and pageForSelection turns a whole position back into a page.
 */
#include "app/shell/navigation/navigation_rules.h"

#include <algorithm>
#include <cmath>

namespace zorb::shell::navigation {

using appui::SidebarLayout;

double segmentOpacity(int position, double selection) {
  return std::clamp(1 - std::abs(selection - position), 0.5, 1.0);
}

Indicator indicatorPosition(const std::vector<ui::Rect>& r, double p) {
  if (r.empty()) return {};
  const auto n = static_cast<double>(r.size());
  p = std::max(std::min(p, n + 1), 0.0);
  // Capping the index at the last segment lets p - j exceed 1. With three segments, 1.5 lands
  // halfway between the first two, 3 on the last, and 4 one further step beyond it. Below 1 both
  // ends are the first segment, so the centre stays put.
  const double j = std::min(std::floor(p), n - 1);
  const auto& a = r[static_cast<std::size_t>(std::max(j - 1, 0.0))];
  const auto& b = r[static_cast<std::size_t>(j)];
  double c = a.midX() + (p - j) * (b.midX() - a.midX());
  c = std::max(c, r.front().minX());
  return {c, a.height()};
}

std::optional<int> segmentIndexAt(const std::optional<ui::Rect>& ask, const std::optional<ui::Rect>& lumora,
                                  const std::optional<ui::Rect>& companions, ui::Point point) {
  if (ask && ask->contains(point)) return 1;
  if (lumora && lumora->contains(point)) return 2;
  if (companions && companions->contains(point)) return 3;
  return std::nullopt;
}

bool lumoraBadgeActive(bool badgeHiddenGate, bool hasTappedOnLumoraTab) {
  return !badgeHiddenGate && !hasTappedOnLumoraTab;
}

bool companionsBadgeActive(long appOpenCount, long threshold, bool hasTappedOnCompanionsTab) {
  return appOpenCount >= threshold && !hasTappedOnCompanionsTab;
}

// Exact comparison is deliberate: a value in mid-slide such as 1.5 matches no page and gives
// nothing.
std::optional<SidebarLayout> pageForSelection(double v) {
  if (v == 0) return SidebarLayout::left;
  if (v == 1) return SidebarLayout::none;
  if (v == 2) return SidebarLayout::lumora;
  if (v == 3) return SidebarLayout::companions;
  return std::nullopt;
}

// Left progress 1 gives 0; with no left progress, right progress 1 gives 2 and 2 gives 3.
double shownPosition(double l, double r) { return l > 0 ? 1 - l : 1 + r; }

BarRow barRow(SidebarLayout page, bool signedIn) {
  const bool dark = page == SidebarLayout::lumora || page == SidebarLayout::companions;
  // Signed out, the page decides only the dark flag, not the buttons.
  if (!signedIn) return {BarButton::newConversation, BarButton::signIn, dark};
  switch (page) {
    case SidebarLayout::none: return {BarButton::sidebar, BarButton::compose, false};
    case SidebarLayout::left: return {BarButton::sidebar, BarButton::none, false};
    case SidebarLayout::lumora: return {BarButton::sidebar, BarButton::canvas, true};
    case SidebarLayout::companions: return {BarButton::sidebar, BarButton::companion, true};
  }
  return {};
}

BarButton composeSlotButton(bool companionConversation, bool textCompanionsGate, bool messagesEmpty,
                            bool voicePresented) {
  // Tested first, so a companion's conversation shows the close button even while empty; with the
  // gate off it is treated like any other.
  if (companionConversation && textCompanionsGate) return BarButton::closeConversation;
  if (messagesEmpty && !voicePresented) return BarButton::temporaryChat;
  return BarButton::newConversation;
}

std::string companionTitle(const CompanionTitleInputs& in) {
  constexpr const char* kTitle = "Companions";
  if (in.companionsPageShown && in.gridPresented) return kTitle;
  if (in.selectedCompanionName) return *in.selectedCompanionName;
  if (!in.lastCompanionID) return kTitle;
  // An absent list falls back to the stored name, but a loaded list without the id, even an empty
  // one, gives the default title.
  if (!in.configuredCharacters) return in.lastCompanionName.value_or(kTitle);
  for (const auto& [id, name] : *in.configuredCharacters) {
    if (id == *in.lastCompanionID) return name;
  }
  return kTitle;
}

double primarySideInset(std::optional<double> leadingWidth, std::optional<double> trailingWidth) {
  // A missing side counts as 0. A widest side of 60 gives 34; 26 or less gives 0, and 72 or more
  // gives 46.
  const double w = std::max(leadingWidth.value_or(0), trailingWidth.value_or(0));
  return std::clamp(w - 26, 0.0, 46.0);
}

BarBackground barBackground(SidebarLayout page, bool cameraEnabled, bool showBackgroundBlur, bool gridPresented,
                            bool companionSelected, bool voicePresented) {
  const bool sidePage = page == SidebarLayout::lumora || page == SidebarLayout::companions;
  BarBackground b;
  b.material = !sidePage && !cameraEnabled;
  b.divider = b.material && showBackgroundBlur;
  if (page == SidebarLayout::lumora) b.variableBlur = true;
  // An open grid keeps the blur even during voice mode; a selected companion alone loses it then.
  if (page == SidebarLayout::companions) b.variableBlur = gridPresented || (companionSelected && !voicePresented);
  return b;
}

}  // namespace zorb::shell::navigation
