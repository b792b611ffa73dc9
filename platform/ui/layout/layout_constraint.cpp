/*
 * Builds constraints from anchors, switches them on and off, and prints them. The anchor methods
 * all go through make and differ in the relation and in whether the multiplier and second anchor
 * are fixed or passed in. setActive then reports each change of state to the item of the first
 * anchor; the second anchor's item is not told here.
 */
#include "platform/ui/layout/layout_constraint.h"

#include <cstdio>

#include "platform/ui/layout/layout_item.h"

namespace zorb::ui {

bool isDimension(LayoutAttribute a) {
  return a == LayoutAttribute::width || a == LayoutAttribute::height;
}

// Everything else gives false, notAnAttribute included, so false alone does not prove a vertical
// attribute.
bool isHorizontal(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::left:
    case LayoutAttribute::right:
    case LayoutAttribute::leading:
    case LayoutAttribute::trailing:
    case LayoutAttribute::width:
    case LayoutAttribute::centerX:
      return true;
    default:
      return false;
  }
}

namespace {
// Shared ownership is required: setActive calls shared_from_this, which needs an owning
// shared_ptr.
std::shared_ptr<LayoutConstraint> make(const LayoutAnchor& a, Relation r, const LayoutAnchor& b,
                                       double m, double c) {
  return std::make_shared<LayoutConstraint>(a, r, b, m, c);
}
}  // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& o,
                                                                  double c) const {
  // The multiplier is fixed at 1, so the number is an offset: with c 8 and the other side at 100,
  // the target is 108.
  return make(*this, Relation::equal, o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(
    const LayoutAnchor& o, double c) const {
  return make(*this, Relation::greaterThanOrEqual, o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& o,
                                                                            double c) const {
  return make(*this, Relation::lessThanOrEqual, o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& o, double m,
                                                                  double c) const {
  return make(*this, Relation::equal, o, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(
    const LayoutAnchor& o, double m, double c) const {
  return make(*this, Relation::greaterThanOrEqual, o, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& o,
                                                                            double m,
                                                                            double c) const {
  return make(*this, Relation::lessThanOrEqual, o, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double c) const {
  // An empty second anchor, marked by notAnAttribute, and a multiplier of 0 leave the constant as
  // the whole right-hand side.
  return make(*this, Relation::equal, {}, 0, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(
    double c) const {
  return make(*this, Relation::greaterThanOrEqual, {}, 0, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(
    double c) const {
  return make(*this, Relation::lessThanOrEqual, {}, 0, c);
}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, Relation relation, LayoutAnchor second,
                                   double multiplier, double constant)
    : constant(constant),
      first_(std::move(first)),
      relation_(relation),
      second_(std::move(second)),
      multiplier_(multiplier) {}

void LayoutConstraint::setActive(bool active) {
  if (active == active_) return;
  // Locks the weak reference, which keeps the item alive through the call below.
  auto item = first_.item();
  // Set before the item is told, so a nested call with the same value returns at the first check.
  // When the item is gone the flag still changes and nobody is notified.
  active_ = active;
  if (!item) return;
  if (active) {
    item->constraintActivated(shared_from_this());
  } else {
    item->constraintDeactivated(shared_from_this());
  }
}

// Constraints are switched on one by one in list order, each reporting to its own item; the
// pointers must not be null.
void LayoutConstraint::activate(std::initializer_list<std::shared_ptr<LayoutConstraint>> cs) {
  for (const auto& c : cs) c->setActive(true);
}
void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (const auto& c : cs) c->setActive(true);
}
void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (const auto& c : cs) c->setActive(false);
}

namespace {
const char* attributeName(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::left: return "left";
    case LayoutAttribute::right: return "right";
    case LayoutAttribute::top: return "top";
    case LayoutAttribute::bottom: return "bottom";
    case LayoutAttribute::leading: return "leading";
    case LayoutAttribute::trailing: return "trailing";
    case LayoutAttribute::width: return "width";
    case LayoutAttribute::height: return "height";
    case LayoutAttribute::centerX: return "centerX";
    case LayoutAttribute::centerY: return "centerY";
    case LayoutAttribute::notAnAttribute: return "";
  }
  return "";
}
}  // namespace

// With no identifier and priority 1000, a fixed width reads "item.width == 44 @1000" and a
// relative one "item.width <= 0.5 * other.width + -8 @1000"; a negative constant keeps the plus
// sign.
std::string LayoutConstraint::description() const {
  const char* rel = relation_ == Relation::equal ? "==" : relation_ == Relation::lessThanOrEqual ? "<=" : ">=";
  std::string first = (identifier.empty() ? std::string("item") : identifier) + "." +
                      attributeName(first_.attribute());
  // snprintf cuts the text at 159 characters and still terminates it, so a long identifier can
  // push out the rest.
  char buf[160];
  // Decided by the attribute, not the item, so a second anchor whose item is gone still prints as
  // other.
  if (second_.attribute() == LayoutAttribute::notAnAttribute) {
    std::snprintf(buf, sizeof buf, "%s %s %g @%g", first.c_str(), rel, constant, priority);
  } else {
    std::snprintf(buf, sizeof buf, "%s %s %g * other.%s + %g @%g", first.c_str(), rel,
                  multiplier_, attributeName(second_.attribute()), constant, priority);
  }
  return buf;
}

}  // namespace zorb::ui
