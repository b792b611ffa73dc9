// LayoutConstraint: first.attribute <relation> second.attribute * multiplier
// + constant, at a priority (1..1000; 1000 is required).
//
// Lives on the main loop. Shared; activating one hands it to its first
// item, which keeps it until it is deactivated. A constraint whose items are
// gone is ignored by layout.
//
//   auto c = view->heightAnchor().constraintEqualToConstant(44);
//   c->priority = LayoutPriority::defaultHigh;
//   c->setActive(true);
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/layout_anchor.h"
#include "platform/ui/layout/solver.h"

namespace zorb::ui {

namespace LayoutPriority {
inline constexpr double required = 1000;
inline constexpr double defaultHigh = 750;
inline constexpr double dragThatCanResizeScene = 510;
inline constexpr double sceneSizeStayPut = 500;
inline constexpr double defaultLow = 250;
inline constexpr double fittingSizeLevel = 50;
}  // namespace LayoutPriority

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  LayoutConstraint(LayoutAnchor first, Relation relation, LayoutAnchor second, double multiplier,
                   double constant);

  const LayoutAnchor& firstAnchor() const { return first_; }
  // notAnAttribute for a constant dimension.
  const LayoutAnchor& secondAnchor() const { return second_; }
  Relation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }

  double constant = 0;
  double priority = LayoutPriority::required;
  std::string identifier;

  bool isActive() const { return active_; }
  // Activating twice, or deactivating an inactive constraint, does nothing.
  void setActive(bool active);

  static void activate(std::initializer_list<std::shared_ptr<LayoutConstraint>> constraints);
  static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

  // "label.width == 0.5 * view.width + 8 @750"-style description for reports.
  std::string description() const;

 private:
  LayoutAnchor first_;
  Relation relation_;
  LayoutAnchor second_;
  double multiplier_;
  bool active_ = false;
};

}  // namespace zorb::ui
