// ViewTraits: the traits a view sees (size classes, appearance, layout
// direction): the window's, with the overrides of the controllers and views
// above it applied, and the traits each view last saw, by which it learns
// when they change.
//
// Lives on the main loop, as a part of its View and never apart from it.
//
//   sheet->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
//   bool dark = label->traitCollection().userInterfaceStyle == UserInterfaceStyle::dark;
#pragma once

#include <optional>

#include "platform/ui/core/trait_collection.h"

namespace zorb::ui {

class View;

class ViewTraits {
 public:
  ViewTraits(const ViewTraits&) = delete;
  ViewTraits& operator=(const ViewTraits&) = delete;

  // The window's traits, with overrides from controllers and views applied.
  TraitCollection traitCollection() const;
  // The layout direction of traitCollection(), without the walk to the root:
  // it is the window's (no controller or view overrides it), or the
  // default for a view in no window.
  LayoutDirection layoutDirection() const;

  // The appearance this view forces on itself and the views under it. A
  // new value re-reads the traits at once: every view under this one whose
  // traits change hears traitCollectionDidChange.
  const std::optional<UserInterfaceStyle>& overrideUserInterfaceStyle() const { return overrideUserInterfaceStyle_; }
  void setOverrideUserInterfaceStyle(std::optional<UserInterfaceStyle> style);
  // The text size this view forces on itself and the views under it (an
  // app's own text-size setting over the system's), told as above.
  const std::optional<ContentSizeCategory>& overrideContentSizeCategory() const { return overrideContentSizeCategory_; }
  void setOverrideContentSizeCategory(std::optional<ContentSizeCategory> size);

 protected:
  ViewTraits() = default;
  ~ViewTraits() = default;

  // Re-reads traits after a move or an override change, telling every view
  // whose effective traits changed.
  void propagateTraitsChange();

 private:
  friend class View;
  friend class ViewHierarchy;
  friend class ViewController;

  View& self();
  const View& self() const;
  // The traits of this view given those it inherits.
  void applyOverrides(TraitCollection& t) const;
  void updateTraitsCache(const TraitCollection& inherited);

  std::optional<TraitCollection> lastTraits_;
  std::optional<UserInterfaceStyle> overrideUserInterfaceStyle_;
  std::optional<ContentSizeCategory> overrideContentSizeCategory_;
};

}  // namespace zorb::ui
