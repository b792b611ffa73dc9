// LayoutAnchor: one edge, centre or dimension of a layout item, from which
// constraints are made.
//
// Lives on the main loop. A plain value holding its item weakly.
//
//   auto c = a->topAnchor().constraintEqualTo(b->bottomAnchor(), 8);
//   auto w = a->widthAnchor().constraintEqualTo(b->widthAnchor(), 0.5);  // half as wide
#pragma once

#include <memory>

namespace zorb::ui {

class LayoutItem;
class LayoutConstraint;

enum class LayoutAttribute {
  notAnAttribute,
  left,
  right,
  top,
  bottom,
  leading,
  trailing,
  width,
  height,
  centerX,
  centerY,
};

bool isDimension(LayoutAttribute a);
bool isHorizontal(LayoutAttribute a);

class LayoutAnchor {
 public:
  LayoutAnchor() = default;
  LayoutAnchor(std::weak_ptr<LayoutItem> item, LayoutAttribute attribute)
      : item_(std::move(item)), attribute_(attribute) {}

  std::shared_ptr<LayoutItem> item() const { return item_.lock(); }
  LayoutAttribute attribute() const { return attribute_; }

  // this = other + constant (made inactive).
  std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other,
                                                      double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                   double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                double constant = 0) const;
  // Dimensions only: this = other * multiplier + constant.
  std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other,
                                                      double multiplier, double constant) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                   double multiplier,
                                                                   double constant) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                double multiplier,
                                                                double constant) const;
  // Dimensions only: this = constant.
  std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
  std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
  std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

 private:
  std::weak_ptr<LayoutItem> item_;
  LayoutAttribute attribute_ = LayoutAttribute::notAnAttribute;
};

}  // namespace zorb::ui
