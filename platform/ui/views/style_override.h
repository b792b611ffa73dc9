// StyleOverride: the appearance a view or view controller forces on itself
// and everything under it, an optional style whose changes re-read the
// traits at once, so that every view whose effective appearance changes
// hears `traitCollectionDidChange` (views that keep colours made from the
// traits, such as text views and gradients, redraw in the new look).
//
// Lives on the main loop; a member of its owner, never copied apart from it.
//
//   window->overrideUserInterfaceStyle = UserInterfaceStyle::dark;
//   if (window->overrideUserInterfaceStyle) ...;
//   window->overrideUserInterfaceStyle.reset();
#pragma once

#include <optional>

#include "platform/ui/core/trait_collection.h"

namespace zorb::ui {

template <class Owner, void (Owner::*Changed)()>
class StyleOverride {
 public:
  explicit StyleOverride(Owner& owner) : owner_(owner) {}
  StyleOverride(const StyleOverride&) = delete;

  StyleOverride& operator=(const std::optional<UserInterfaceStyle>& style) {
    if (style == value_) return *this;
    value_ = style;
    (owner_.*Changed)();
    return *this;
  }
  StyleOverride& operator=(UserInterfaceStyle style) { return *this = std::optional<UserInterfaceStyle>(style); }
  StyleOverride& operator=(std::nullopt_t) { return *this = std::optional<UserInterfaceStyle>(); }
  StyleOverride& operator=(const StyleOverride& other) { return *this = other.value_; }
  void reset() { *this = std::optional<UserInterfaceStyle>(); }

  operator const std::optional<UserInterfaceStyle>&() const { return value_; }
  const std::optional<UserInterfaceStyle>& get() const { return value_; }
  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  UserInterfaceStyle operator*() const { return *value_; }

  friend bool operator==(const StyleOverride& a, const std::optional<UserInterfaceStyle>& b) { return a.value_ == b; }
  friend bool operator==(const StyleOverride& a, UserInterfaceStyle b) { return a.value_ == b; }
  friend bool operator==(const StyleOverride& a, std::nullopt_t) { return !a.value_; }

 private:
  Owner& owner_;
  std::optional<UserInterfaceStyle> value_;
};

}  // namespace zorb::ui
