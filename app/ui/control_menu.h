// ControlMenu: the value types that describe one presentation of the app's
// anchored popover menu: where it prefers to appear next to its source view,
// the backdrop behind it, what the source view does while it is shown, and
// the placement the layout calculator produced.
//
// Plain values; any thread.
//
//   ControlMenu::Blur blur = ControlMenu::Blur::fraction(0.08);
//   ControlMenu::AnchorAnimation anim = ControlMenu::AnchorAnimation::scaleAndFade(1);
//   ControlMenu::Layout layout{{94, 500, 250, 200}, {0.912, 1}, false};
#pragma once

#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {

struct ControlMenu {
  ControlMenu() = delete;

  // Preferred side of the source view.
  enum class EdgePreference {
    automatic,  // chosen from the source's horizontal position on the screen
    topLeading,
    topCenter,
    topTrailing,
    bottomLeading,
    bottomCenter,
    bottomTrailing,
  };

  // The backdrop behind a shown menu.
  struct Blur {
    enum class Kind { fraction, style, none };
    Kind kind = Kind::none;
    ui::BlurStyle style = ui::BlurStyle::systemMaterial;  // only for `style`
    double fraction = 0;                                  // 0 to 1 of full strength

    // Keeps the backdrop's current effect, driven to `f`.
    static Blur withFraction(double f) { return {Kind::fraction, ui::BlurStyle::systemMaterial, f}; }
    // Switches the backdrop to `s`, driven to `f`.
    static Blur withStyle(ui::BlurStyle s, double f) { return {Kind::style, s, f}; }
    static Blur none() { return {}; }
    // The fraction the backdrop is driven to; 0 for `none`.
    double effectiveFraction() const { return kind == Kind::none ? 0 : fraction; }
    bool operator==(const Blur&) const = default;
  };

  // What the source view does while its menu is shown.
  struct AnchorAnimation {
    enum class Kind { scaleAndFade, custom, none };
    Kind kind = Kind::none;
    double baseScale = 1;  // scaleAndFade: the scale while no menu is shown
    double scale = 1;      // custom
    double blur = 0;       // custom: blur radius in points
    double opacity = 1;    // custom
    ui::Size offset;       // custom

    static AnchorAnimation scaleAndFade(double base) {
      AnchorAnimation a;
      a.kind = Kind::scaleAndFade;
      a.baseScale = base;
      return a;
    }
    static AnchorAnimation custom(double scale, double blur, double opacity, ui::Size offset) {
      return {Kind::custom, 1, scale, blur, opacity, offset};
    }
    static AnchorAnimation none() { return {}; }
    bool operator==(const AnchorAnimation&) const = default;
  };

  // Scale, blur radius, opacity and offset the source view takes.
  struct SourceAppearance {
    double scale = 1;
    double blur = 0;
    double opacity = 1;
    ui::Size offset;
    bool operator==(const SourceAppearance&) const = default;
  };
  // The source view's look for `animation` while its menu is (or is not)
  // presented.
  static SourceAppearance sourceAppearance(const AnchorAnimation& animation, bool presented);

  // Placement of a shown menu, in window coordinates.
  struct Layout {
    ui::Rect rect;
    ui::UnitPoint anchor;       // the point of the menu nearest its source
    bool isCompromised = false;  // cut to the available area; content scrolls
    bool operator==(const Layout&) const = default;
  };
};

}  // namespace zorb::appui
