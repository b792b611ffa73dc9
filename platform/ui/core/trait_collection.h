// TraitCollection: the environment a view is shown in: light or dark
// appearance, preferred text size, layout direction, device idiom, size
// classes, display scale and level (presented content is elevated).
//
// A plain value; any thread. The defaults describe a phone in portrait at the
// default text size in light mode. Dynamic colours and text-style fonts are
// resolved against a TraitCollection.
//
//   TraitCollection dark = TraitCollection::phone();
//   dark.userInterfaceStyle = UserInterfaceStyle::dark;
//   Color c = Color::system(SystemColor::label).resolved(dark);  // white
#pragma once

#include "platform/ui/core/content_size_category.h"
#include "platform/ui/core/layout_direction.h"

namespace zorb::ui {

enum class UserInterfaceStyle { unspecified, light, dark };
enum class UserInterfaceIdiom { phone, pad };
enum class SizeClass { unspecified, compact, regular };
// Presented content (a sheet, a popover) is elevated above the base level
// of the window's own content: the background colours then draw lighter in
// the dark look, so that it stands apart from what lies behind it.
enum class UserInterfaceLevel { base, elevated };

struct TraitCollection {
  UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::light;
  ContentSizeCategory preferredContentSizeCategory = ContentSizeCategory::large;
  LayoutDirection layoutDirection = LayoutDirection::leftToRight;
  UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::phone;
  SizeClass horizontalSizeClass = SizeClass::compact;
  SizeClass verticalSizeClass = SizeClass::regular;
  double displayScale = 3;
  UserInterfaceLevel userInterfaceLevel = UserInterfaceLevel::base;

  static TraitCollection phone() { return {}; }
  static TraitCollection pad() {
    TraitCollection t;
    t.userInterfaceIdiom = UserInterfaceIdiom::pad;
    t.horizontalSizeClass = SizeClass::regular;
    t.displayScale = 2;
    return t;
  }

  bool isDark() const { return userInterfaceStyle == UserInterfaceStyle::dark; }

  bool operator==(const TraitCollection&) const = default;
};

}  // namespace zorb::ui
