/*
 * Turns one snapshot into one tree of nodes and keeps no state of its own, so whatever must last
 * between builds lives with the caller. Measurements go round in a loop: the side buttons' widths
 * and the segments' frames are reported through the callbacks, come back in a later snapshot, and
 * then inset the centre and place the indicator. The first build therefore lacks them and a later
 * one sets things right. Taps and drags only leave through the callbacks; nothing here changes the
 * page.
 */
#include "app/shell/navigation/navigation_bar_view.h"

#include "app/shell/navigation/navigation_button.h"
#include "app/shell/navigation/pulsing_badge.h"
#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/small_shared_views.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;
using appui::SidebarLayout;

namespace {

constexpr double kButtonHeight = kNavigationButtonHeight;
// Names the coordinate space in which the segments are measured. The strip declares it and each
// segment reads its frame in it; with two different names the indicator would be placed from
// frames of another origin.
constexpr char kSegmentsSpace[] = "NavigationSegmentsView";

using ui::hierarchical::primary;

// An empty label leaves the button without a label set here, as the companion button does.
ui::Node iconButton(ui::Node icon, bool leading, std::function<void()> action, std::string label) {
  const NavigationAlignment edge = leading ? NavigationAlignment::leading : NavigationAlignment::trailing;
  ui::Node button = NavigationButton(std::move(icon), edge, std::move(action));
  return label.empty() ? button : button.accessibilityLabel(std::move(label));
}

// The 2 points of vertical padding come after the filled background and before the content shape,
// so the button takes touches slightly above and below the rectangle that is drawn.
ui::Node signInButton(std::function<void()> action) {
  ui::Node label = Text("Sign in")
                       .font(ui::Font::preferred(ui::TextStyle::callout).withWeight(ui::FontWeight::medium))
                       .foregroundColor(ui::Color::system(ui::SystemColor::systemBackground))
                       .padding(ui::Edge::vertical, 6)
                       .padding(ui::Edge::horizontal, 10)
                       .background(RoundedRectangle(10, true).fill(primary()))
                       .padding(ui::Edge::vertical, 2)
                       .contentShape({ui::ShapeKind::rectangle});
  return Button(label, std::move(action)).accessibilityLabel("Sign in");
}

// The compose slot is a placeholder: it is turned into a concrete button before anything is built.
// The leading flag decides the edge of the new and temporary conversation buttons only; the other
// icons have a fixed side.
ui::Node barButton(BarButton button, const BarSnapshot& s, const BarCallbacks& c, bool leading) {
  if (button == BarButton::compose) {
    button = composeSlotButton(s.companionConversation, s.textCompanionsGate, s.messagesEmpty, s.voicePresented);
    // Closing a companion's conversation stands at the trailing edge always.
    if (button == BarButton::closeConversation) leading = false;
  }
  // Captured after the slot has been resolved, so the callback receives the button that is seen,
  // such as closeConversation, and not compose. The callbacks are copied, since the node outlives
  // this call.
  auto tap = [c, button] {
    if (c.tapped) c.tapped(button);
  };
  // Lifts the plain system glyph by 7 percent of the offset size; a size of 20, for example, would
  // raise it by 1.4 points. The asset icons are given their offset size instead.
  constexpr double kRaise = 0.07 * kNavigationOffsetSize;
  switch (button) {
    case BarButton::none: return EmptyNode();
    // Reached only if the slot resolves to compose itself; nothing is drawn then.
    case BarButton::compose: return EmptyNode();
    case BarButton::sidebar: return iconButton(navigationAssetIcon("zorb-menu", 0), true, tap, "Open sidebar");
    case BarButton::newConversation:
      return iconButton(navigationAssetIcon("zorb-compose", kNavigationOffsetSize), leading, tap, "New conversation");
    case BarButton::temporaryChat:
      return iconButton(navigationAssetIcon(s.temporaryChat ? "zorb-ghost-filled" : "zorb-ghost", kNavigationOffsetSize), leading, tap,
                        "New temporary conversation");
    case BarButton::closeConversation:
      return iconButton(ImageNode(ui::Image::systemNamed("xmark", 17)).foregroundColor(primary()).offset(0, -kRaise),
                        false, tap, "Close Companion");
    case BarButton::canvas: return iconButton(navigationAssetIcon("zorb-compose", 0), false, tap, "New lumora feed");
    case BarButton::companion:
      // Takes no room while the grid is shown.
      if (s.gridPresented) return EmptyNode();
      return iconButton(navigationAssetIcon("comp-24", kNavigationOffsetSize), false, tap, "");
    case BarButton::signIn: return signInButton(tap);
  }
  return EmptyNode();
}

// The position (1, 2 or 3) is the segment's identity in the callbacks. A badge of nullopt means no
// badge wrapper at all, while false keeps the wrapper with its badge inactive, so a badge can go
// without the segment changing its place in the tree.
ui::Node segment(int position, const std::string& title, const BarSnapshot& s, const BarCallbacks& c,
                 std::optional<bool> badge) {
  ui::Node label = HStack({.spacing = 6}, {Text(title)
                                                .font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium))
                                                .foregroundColor(primary())
                                                .lineLimit(1)
                                                .fixedSize()})
                       .padding(8);
  // The opacity follows the pager's position, not the dragged one: while a finger slides along the
  // strip the indicator moves, but the titles keep their shades until the page really changes.
  ui::Node button = Button(label, [c, position] {
                      if (c.segmentTapped) c.segmentTapped(position);
                    }).opacity(segmentOpacity(position, s.position));
  if (badge) button = NavigationPromotionBadge(button, promotionBadgeColor(), *badge);
  // Measured around the badge wrapper and in the strip's space, so the frames can be compared
  // directly with the drag's locations.
  return appui::readFrame(button, ui::CoordinateSpace::named(kSegmentsSpace), [c, position](ui::Rect frame) {
    if (c.segmentFrame) c.segmentFrame(position, frame);
  });
}

// Sliding a finger along the strip picks the segment it is lifted on; it
// recognises together with the segments' own presses.
ui::Gesture segmentsDrag(const BarCallbacks& c) {
  ui::Gesture drag = ui::Gesture::drag(
      10,
      [c](const ui::DragValue& v) {
        if (c.segmentsDragChanged) c.segmentsDragChanged(v.location);
      },
      [c](const ui::DragValue& v) {
        if (c.segmentsDragEnded) c.segmentsDragEnded(v.location);
      });
  drag.simultaneous = true;
  return drag;
}

// The page segments and the indicator under the shown position.
ui::Node segments(const BarSnapshot& s, const BarCallbacks& c) {
  std::vector<ui::Node> items{segment(1, "Ask", s, c, std::nullopt), segment(2, "Lumora", s, c, s.lumoraBadge)};
  // A frame joins the list only once it has been measured, in the order of the segments. The
  // Companions frame is added only with avatars enabled, because the snapshot may still hold the
  // frame of a segment that is no longer shown.
  std::vector<ui::Rect> frames;
  if (s.askFrame) frames.push_back(*s.askFrame);
  if (s.lumoraFrame) frames.push_back(*s.lumoraFrame);
  if (s.enableAvatars) {
    items.push_back(segment(3, s.companionTitle, s, c, s.companionsBadge));
    if (s.companionsFrame) frames.push_back(*s.companionsFrame);
  }
  // A segment under the finger wins over the pager: with position 1 and draggedPosition 3 the
  // indicator is placed for 3.0, and it falls back to 1 when the drag ends without a selection.
  const double shown = s.draggedPosition ? static_cast<double>(*s.draggedPosition) : s.position;
  const Indicator indicator = indicatorPosition(frames, shown);
  // Half of the 16-point width is taken off to centre the bar: a centerX of 60 gives x from 52 to
  // 68. With a height of 34 it runs from y 31 to 33, leaving 1 point below it. The offset counts
  // from the strip's top left corner, which is also the origin of the segments' frames; the later
  // frame and padding lie outside both and so cannot shift one against the other.
  ui::Node bar = Rectangle()
                     .fill(primary())
                     .frame(16, 2)
                     .offset(indicator.centerX - 8, indicator.height - 3);
  // The segments' text grows no larger than the medium size.
  ui::Node strip = ui::dynamicTypeSize(HStack({.spacing = 0}, std::move(items))
                                           .font(ui::Font::preferred(ui::TextStyle::subheadline)),
                                       ui::DynamicTypeSize::xSmall, ui::DynamicTypeSize::medium)
                      .background(bar, ui::Alignment::topLeading())
                      .coordinateSpace(kSegmentsSpace)
                      .gesture(segmentsDrag(c))
                      .frame(std::nullopt, 38)
                      .padding(2);
  return appui::readFrame(strip, ui::CoordinateSpace::global(), [c](ui::Rect frame) {
    if (c.segmentsFrame) c.segmentsFrame(frame);
  });
}

// The glass tabs, or the classic segments before system 26 or with the
// gate off (checked at every evaluation).
ui::Node segmentControl(const BarSnapshot& s, const BarCallbacks& c) {
  return Component([s, c](ui::BuildContext& ctx) {
    // Read from the environment, which is why this is a Component: the context exists only while
    // the tree is evaluated, and the controller can put a version of its own there.
    const ui::SystemVersion version = ctx.environment(ui::SystemVersion::key());
    if (!version.isAtLeast(26) || !s.glassGate || !c.glass) return segments(s, c);
    // Same padding and same global frame report as the classic strip, so the pager's exclusion
    // area works for either kind.
    return appui::readFrame(GlassNavigationSegmentsView(*c.glass).padding(2), ui::CoordinateSpace::global(),
                            [c](ui::Rect frame) {
                              if (c.segmentsFrame) c.segmentsFrame(frame);
                            });
  });
}

// Used for signed-out users only. A temporary chat's title wins even over a presented character;
// otherwise a character leaves the centre empty.
ui::Node title(const BarSnapshot& s) {
  if (s.temporaryChat) {
    return Text("Private Chat").fontWeight(ui::FontWeight::medium).padding(ui::Edge::vertical, 6).padding(ui::Edge::top, 6).padding(ui::Edge::horizontal, 15);
  }
  if (!s.characterPresented) {
    return Text("Zorb").fontWeight(ui::FontWeight::bold).padding(ui::Edge::vertical, 6).padding(ui::Edge::horizontal, 15).padding(ui::Edge::top, 6);
  }
  return EmptyNode();
}

// The centre is laid behind the row and does not take part in its layout. The buttons' widths thus
// never depend on it, and the loop of measuring and rebuilding comes to rest once they stop
// changing.
ui::Node row(const BarSnapshot& s, const BarCallbacks& c) {
  const BarRow items = barRow(s.page, s.signedIn);
  ui::Node leading = appui::readContentSize(barButton(items.leading, s, c, true), [c](ui::Size size) {
    if (c.sideWidth) c.sideWidth(true, size.width);
  });
  ui::Node trailing = appui::readContentSize(barButton(items.trailing, s, c, false), [c](ui::Size size) {
    if (c.sideWidth) c.sideWidth(false, size.width);
  });
  // The inset is the same on both sides, so the centre stays in the middle of the bar even when
  // one button is wider than the other.
  ui::Node centre = (s.signedIn ? segmentControl(s, c) : title(s))
                        .accessibilityHidden()
                        .maxWidth()
                        .padding(ui::Edge::horizontal, primarySideInset(s.leadingWidth, s.trailingWidth))
                        .padding(ui::Edge::vertical, 4);
  ui::Node content = HStack({leading, Spacer(), trailing})
                         .font(s.font)
                         .padding(s.outerPadding)
                         .maxWidth()
                         .background(centre, ui::Alignment::top());
  if (!items.forcedDark) return content;
  // The override's host takes all the room it is offered: held to the
  // row's height (the buttons') so the bar stays at the top.
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, content).frame(std::nullopt, kButtonHeight);
}

}  // namespace

ui::Color promotionBadgeColor() { return ui::Color(0, 64.0 / 255, 1, 1, ui::ColorSpace::displayP3); }

// Chooses the backgrounds, builds the row, puts the backgrounds behind it and then adds the
// animations, the frame report and the full-screen fade. The order matters, as each step applies
// to everything before it.
ui::Node NavigationBarView(const BarSnapshot& s, const BarCallbacks& c) {
  const BarBackground background = barBackground(s.page, s.cameraEnabled, s.showBackgroundBlur, s.gridPresented,
                                                 s.companionSelected, s.voicePresented);
  // Measured before the backgrounds are added, so the size is that of the row alone, without the
  // blur's 12-point overhang.
  ui::Node content = appui::readContentSize(VStack({.spacing = 0}, {row(s, c)}), [c](ui::Size size) {
    if (c.contentSize) c.contentSize(size);
  });
  // Both backgrounds always stand in the tree, each holding its view only
  // while it is shown, so that a view that goes plays its transition.
  std::vector<ui::Node> material, blur;
  if (background.material) {
    // The shared material header: what scrolls under the bar is blurred and
    // tinted with the page's background, not merely faded.
    ui::Node header = appui::MaterialHeaderView(ui::Color::system(ui::SystemColor::systemBackground), background.divider)
                          .accessibilityIdentifier("headerMaterial");
    material.push_back(header.ignoresSafeArea().transition(ui::TransitionKind::opacity));
  }
  if (background.variableBlur) {
    // Blurred at the top, clear at the bottom; it reaches 12 points below
    // the bar so the page fades into it. Its last row of device pixels is
    // cut off, where the blur's edge would show as a line.
    blur.push_back(Component([](ui::BuildContext& ctx) {
                     // One device pixel in points: a third of a point at scale 3. If the reader is
                     // offered 100 points the blur is 112 high, and the mask, moved up by that
                     // pixel, ends at about 111.67.
                     const double pixel = 1 / ctx.traits().displayScale;
                     return GeometryReader([pixel](const ui::GeometryProxy& proxy) {
                       return appui::VariableBlurView(20, appui::VariableBlurDirection::blurredTopClearBottom, 0)
                           .frame(proxy.size.width, proxy.size.height + 12)
                           .mask(Rectangle().offset(0, -pixel));
                     });
                   })
                       .ignoresSafeArea()
                       .transition(ui::TransitionKind::opacity));
  }
  // A later background lies behind an earlier one, so the blur is under the material should both
  // be present.
  ui::Node bar = content.background(ZStack(std::move(material))).background(ZStack(std::move(blur)));
  // Each input animates the backgrounds its own way; the camera switch
  // changes them at once.
  bar = bar.animation(ui::Animation::linear(0), s.cameraEnabled)
            .animation(ui::Animation::easeInOut(0.3), s.gridPresented)
            .animation(ui::Animation::easeInOut(0.3), s.companionSelected)
            .animation(ui::Animation::easeInOut(0.3), s.page)
            .animation(ui::Animation::easeInOut(0.3), background.variableBlur);
  // Read before the outer frame below stretches to the full height; read after it, the report
  // would cover all the offered room and the controller would take touches meant for the page.
  bar = appui::readFrame(bar, ui::CoordinateSpace::global(), [c](ui::Rect frame) {
    if (c.barFrame) c.barFrame(frame);
  });
  // Only the look fades here; the controller's root view refuses the touches meanwhile. The huge
  // maximum height makes the outer frame take all the height it is offered, with the bar held at
  // its top.
  return bar.opacity(s.fullscreen ? 0 : 1)
      .animation(ui::Animation::easeInOut(), s.fullscreen)
      .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300, ui::Alignment::top());
}

}  // namespace zorb::shell::navigation
