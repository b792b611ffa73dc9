// ControlMenuLayoutCalculator: decides where a control menu goes next to its
// source view. Given the menu's size, an edge preference, the source frame
// (window coordinates, horizontal origin at the leading edge), the screen and
// its safe area and the keyboard height, it returns the menu's frame, the
// unit point it scales in from, and whether no placement could hold it whole.
//
// Stateless; the window overload reads the window and runs on the main loop,
// the geometric form runs anywhere.
//
//   auto layout = ControlMenuLayoutCalculator::calculateLayout(
//       {250, 200}, ControlMenu::EdgePreference::automatic, {300, 700, 44, 44},
//       /*keyboardHeight=*/0, {0, 0, 390, 844}, {47, 0, 34, 0});
//   // layout.rect == {94, 500, 250, 200}, anchor (0.912, 1)
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/control_menu.h"
#include "platform/ui/core/edge_insets.h"

namespace zorb::ui {
class Window;
}

namespace zorb::appui {

class ControlMenuLayoutCalculator {
 public:
  ControlMenuLayoutCalculator() = delete;

  // The six placements; their order breaks ties.
  enum class PresentationEdge { topLeading, topTrailing, topCenter, bottomLeading, bottomTrailing, bottomCenter };
  static constexpr std::array<PresentationEdge, 6> allEdges{
      PresentationEdge::topLeading,    PresentationEdge::topTrailing,    PresentationEdge::topCenter,
      PresentationEdge::bottomLeading, PresentationEdge::bottomTrailing, PresentationEdge::bottomCenter};

  // Gap kept between the menu and the safe area (or the keyboard).
  static constexpr double kMargin = 12;

  // The area a menu may take: the screen inside its safe area and above the
  // keyboard, inset by the margin on each side. Null when nothing is left.
  static ui::Rect availableRect(const ui::Rect& screen, const ui::EdgeInsets& safeArea,
                                double keyboardHeight);

  // The menu's top-leading corner for `edge`, touching the source frame.
  static ui::Point menuOrigin(PresentationEdge edge, ui::Size menu, const ui::Rect& source);

  // Edges whose placement lies wholly in `available` without overlapping the
  // source, in table order.
  static std::vector<PresentationEdge> fittingEdges(ui::Size menu, const ui::Rect& source,
                                                    const ui::Rect& available);

  // The edge showing the largest part of the menu inside `available`; the
  // earliest edge wins ties.
  static PresentationEdge bestPartialFit(ui::Size menu, const ui::Rect& source,
                                         const ui::Rect& available);

  // Picks from `candidates` (non-empty) by the preference; `screenWidth` and
  // the source's midX choose for `automatic`.
  static PresentationEdge resolveEdge(ControlMenu::EdgePreference preference,
                                      const std::vector<PresentationEdge>& candidates,
                                      const ui::Rect& source, double screenWidth);

  // Unit point of the menu nearest the source's centre.
  static ui::UnitPoint anchorPoint(PresentationEdge edge, ui::Size menu, const ui::Rect& source);

  // The whole calculation for a menu of ideal size `menu`.
  static ControlMenu::Layout calculateLayout(ui::Size menu, ControlMenu::EdgePreference preference,
                                             const ui::Rect& source, double keyboardHeight,
                                             const ui::Rect& screen, const ui::EdgeInsets& safeArea);

  // Measures the content with `sizeThatFits` (given the available size) and
  // reads the screen and safe area from `window`.
  static ControlMenu::Layout calculateLayout(const std::function<ui::Size(ui::Size)>& sizeThatFits,
                                             ControlMenu::EdgePreference preference,
                                             const ui::Rect& source, double keyboardHeight,
                                             const ui::Window& window);
};

}  // namespace zorb::appui
