#include "app/ui/control_menu_layout_calculator.h"

#include <algorithm>

#include "platform/ui/views/window.h"

namespace zorb::appui {

using Edge = ControlMenuLayoutCalculator::PresentationEdge;
using ui::Rect;
using ui::Size;

namespace {

bool isTop(Edge e) { return e == Edge::topLeading || e == Edge::topTrailing || e == Edge::topCenter; }

double area(const Rect& r) { return r.isNull() ? 0 : r.width() * r.height(); }

}  // namespace

Rect ControlMenuLayoutCalculator::availableRect(const Rect& screen, const ui::EdgeInsets& insets,
                                                double keyboardHeight) {
  Rect r{screen.minX() + insets.left, screen.minY() + insets.top,
         screen.width() - (insets.right + insets.left),
         screen.height() - (insets.top + (insets.bottom + keyboardHeight))};
  return r.insetBy(kMargin, kMargin);
}

ui::Point ControlMenuLayoutCalculator::menuOrigin(Edge edge, Size m, const Rect& a) {
  switch (edge) {
    case Edge::topLeading: return {a.minX(), a.minY() - m.height};
    case Edge::topTrailing: return {a.maxX() - m.width, a.minY() - m.height};
    case Edge::topCenter: return {a.midX() - m.width / 2, a.minY() - m.height};
    case Edge::bottomLeading: return {a.minX(), a.maxY()};
    case Edge::bottomTrailing: return {a.maxX() - m.width, a.maxY()};
    case Edge::bottomCenter: return {a.midX() - m.width / 2, a.maxY()};
  }
  return {};
}

std::vector<Edge> ControlMenuLayoutCalculator::fittingEdges(Size menu, const Rect& source,
                                                            const Rect& available) {
  // Every fitting placement lies wholly inside the area, so all have the same
  // visible area and table order is the ranking.
  std::vector<Edge> out;
  for (Edge e : allEdges) {
    Rect p{menuOrigin(e, menu, source), menu};
    if (available.contains(p) && !p.intersects(source)) out.push_back(e);
  }
  return out;
}

Edge ControlMenuLayoutCalculator::bestPartialFit(Size menu, const Rect& source, const Rect& available) {
  Edge best = allEdges.front();
  double bestArea = -1;
  for (Edge e : allEdges) {
    double visible = area(Rect{menuOrigin(e, menu, source), menu}.intersection(available));
    if (visible > bestArea) {
      bestArea = visible;
      best = e;
    }
  }
  return best;
}

Edge ControlMenuLayoutCalculator::resolveEdge(ControlMenu::EdgePreference preference,
                                              const std::vector<Edge>& candidates, const Rect& source,
                                              double screenWidth) {
  using P = ControlMenu::EdgePreference;
  std::vector<Edge> tries;
  switch (preference) {
    case P::automatic: {
      double c = source.midX();
      if (c > screenWidth - screenWidth / 3) {
        tries = {Edge::topLeading, Edge::bottomLeading};
      } else if (c < screenWidth / 3) {
        tries = {Edge::topTrailing, Edge::bottomTrailing};
      } else {
        tries = {Edge::topCenter, Edge::bottomCenter};
      }
      break;
    }
    case P::topLeading: tries = {Edge::topLeading}; break;
    case P::topCenter: tries = {Edge::topCenter}; break;
    case P::topTrailing: tries = {Edge::topTrailing}; break;
    case P::bottomLeading: tries = {Edge::bottomLeading}; break;
    case P::bottomCenter: tries = {Edge::bottomCenter}; break;
    case P::bottomTrailing: tries = {Edge::bottomTrailing}; break;
  }
  for (Edge e : tries) {
    if (std::find(candidates.begin(), candidates.end(), e) != candidates.end()) return e;
  }
  return candidates.front();
}

ui::UnitPoint ControlMenuLayoutCalculator::anchorPoint(Edge edge, Size menu, const Rect& source) {
  if (!(menu.width > 0)) return ui::UnitPoint::center();
  double x = (source.midX() - menuOrigin(edge, menu, source).x) / menu.width;
  return {std::clamp(x, 0.0, 1.0), isTop(edge) ? 1.0 : 0.0};
}

ControlMenu::Layout ControlMenuLayoutCalculator::calculateLayout(Size menu,
                                                                 ControlMenu::EdgePreference preference,
                                                                 const Rect& source, double keyboardHeight,
                                                                 const Rect& screen,
                                                                 const ui::EdgeInsets& safeArea) {
  Rect available = availableRect(screen, safeArea, keyboardHeight);
  std::vector<Edge> candidates = fittingEdges(menu, source, available);
  bool compromised = candidates.empty();
  if (compromised) {
    Edge best = bestPartialFit(menu, source, available);
    double maxW = available.isNull() ? 0 : available.width();
    double maxH = available.isNull() ? 0 : available.height();
    menu = {std::min(menu.width, maxW), std::min(menu.height, maxH)};
    candidates = {best};
  }
  Edge edge = resolveEdge(preference, candidates, source, screen.width());
  return {Rect{menuOrigin(edge, menu, source), menu}, anchorPoint(edge, menu, source), compromised};
}

ControlMenu::Layout ControlMenuLayoutCalculator::calculateLayout(
    const std::function<Size(Size)>& sizeThatFits, ControlMenu::EdgePreference preference,
    const Rect& source, double keyboardHeight, const ui::Window& window) {
  Rect screen = window.bounds();
  ui::EdgeInsets insets = window.windowSafeAreaInsets();
  Rect available = availableRect(screen, insets, keyboardHeight);
  Size fit = available.isNull() ? Size{} : available.size;
  return calculateLayout(sizeThatFits(fit), preference, source, keyboardHeight, screen, insets);
}

}  // namespace zorb::appui
