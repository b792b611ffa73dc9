/*
 * Builds the panel as two stacked layers: the glow at the back and a clear touch layer over it,
 * which carries the card and the footer as overlays. No state is kept here: each call draws the
 * snapshot it is given, and closing only sends false on the navigation bar's flag, so the panel's
 * owner must build the nodes again to show the change. The card and footer are in the tree only
 * while the snapshot is presenting, which gives their transitions an entry and an exit to run on.
 * The glow stays in the tree either way and changes only its opacity.
 */
#include "app/shell/navigation/navigation_bar_supplementary_view.h"

#include <algorithm>

#include "app/ui/combo_box.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::navigation {

using namespace ui::nodes;

namespace {

constexpr double kMaxContentWidth = 700;
constexpr double kOuterHorizontalPadding = 20;
// Added to the outer padding this gives the selector a margin of 20 + 16 = 36 points, while the
// footer uses the outer 20 alone.
constexpr double kInnerHorizontalPadding = 16;
constexpr double kDebugVerticalSpacing = 6;

// Without a navigation bar this does nothing. No node changes here; the panel goes away once a
// snapshot with the flag off is drawn.
void closePanel(const SupplementaryPanel& panel) {
  if (panel.navigationBar) panel.navigationBar->isPresentingSupplementary.send(false);
}

// The lower half of a large blurred disc centred on the top edge.
ui::Node glow(bool presenting) {
  // In an area of 400 by 800 the circle is laid out 400 wide, drawn 1200 wide by the scale and
  // moved up by 400, half the height. The two opacities multiply, so the animated one takes the
  // glow between 0 and 0.5.
  return GeometryReader([presenting](const ui::GeometryProxy& proxy) {
           const double side = std::min(proxy.size.width, proxy.size.height);
           return Circle()
               .fill(ui::Color::system(ui::SystemColor::systemBackground))
               .frame(side, side)
               .scaleEffect(3)
               .blur(100)
               .opacity(0.5)
               .opacity(presenting ? 1 : 0)
               .animation(ui::Animation::spring(0.5, 1), presenting)
               .offset(0, -proxy.size.height / 2);
         })
      .allowsHitTesting(false);
}

// The content shape lets the whole clear rectangle take touches although nothing is drawn in it.
// Both gestures hold their own copy of the panel, since they run long after this call has
// returned.
ui::Node touchLayer(const SupplementaryPanel& panel) {
  return ColorNode(ui::Color::clear())
      .contentShape({ui::ShapeKind::rectangle})
      .onTapGesture([panel] { closePanel(panel); })
      .gesture(ui::Gesture::drag(10,
                                 [panel](const ui::DragValue& value) {
                                   // Runs for each change of the drag, so a finger that keeps
                                   // moving past the limit sends false again; listeners have to
                                   // accept repeats.
                                   if (dragClosesPanel(value.translation.y)) closePanel(panel);
                                 }))
      .accessibilityIdentifier("supplementaryBackground");
}

ui::Node footer(const std::string& text) {
  return VStack({.spacing = kDebugVerticalSpacing},
                {Text(text).font(ui::Font::preferred(ui::TextStyle::caption1)).accessibilityIdentifier("supplementaryFooter")})
      .opacity(0.5)
      .padding(ui::Edge::vertical, 20)
      .padding(ui::Edge::horizontal, kOuterHorizontalPadding)
      .accessibilityHidden();
}

// The card column under the bar: at most 700 wide (scaled) on a full-screen
// tablet, the whole width elsewhere.
ui::Node mainContent(const SupplementaryPanel& panel, const SupplementarySnapshot& snapshot) {
  // A component, so that the size classes are read where the card is built. The panel and snapshot
  // are captured by value because that build can come after the caller's references are gone.
  return Component([panel, snapshot](ui::BuildContext& ctx) {
    const auto& traits = ctx.traits();
    // Both classes must be regular: a tablet window narrowed to a compact width gets the
    // full-width card.
    const bool regular = traits.verticalSizeClass == ui::SizeClass::regular &&
                         traits.horizontalSizeClass == ui::SizeClass::regular;
    // With no gate checker supplied, both voice options stay off.
    SelectorLayout layout{.margin = kOuterHorizontalPadding + kInnerHorizontalPadding,
                          .isVoicePresented = snapshot.isVoicePresented,
                          .horizontalBadgeSpacing = 4,
                          .allowVoiceSpeedSelection = panel.checkGate && panel.checkGate("allow_voice_speed_selection"),
                          .allowAutoplayToggle =
                              panel.checkGate && panel.checkGate("voice_mode_autoplay_suggestions_enabled")};
    ui::Node card = appui::ComboBox({.scaleAnchor = std::nullopt, .spacing = 0, .maxHeight = std::nullopt,
                                     .scrollPadding = 0},
                                    {SupplementaryModelSelector(panel, layout)})
                        .accessibilityIdentifier("supplementaryCard");
    const double width = regular ? kMaxContentWidth : 1e300;
    return card.padding(ui::Edge::top, 48)
        .frame(std::nullopt, std::nullopt, width, std::nullopt, std::nullopt, std::nullopt, ui::Alignment::top())
        .transition(ui::AnyTransition::scale(0.95).combined(ui::AnyTransition::opacity()))
        .animation(ui::Animation::spring(0.3, 1), snapshot.isPresenting)
        .accessibilityIdentifier("supplementaryContent");
  });
}

}  // namespace

// With "abc", "1.2" and "34" this gives "abc (v1.2x34)"; with both versions missing the letters
// remain, as "abc (vx)".
std::string supplementaryFooterText(const std::string& conversationID, const std::optional<std::string>& shortVersion,
                                    const std::optional<std::string>& build) {
  return conversationID + " (v" + shortVersion.value_or("") + "x" + build.value_or("") + ")";
}

// The limit itself does not count: 30 keeps the panel open and 30.5 closes it. Upward drags are
// negative and never close it.
bool dragClosesPanel(double translationY) { return translationY > 30; }

ui::Node NavigationBarSupplementaryView(const SupplementaryPanel& panel, const SupplementarySnapshot& snapshot) {
  // The card and the footer lie over the touch layer rather than inside
  // it, so that touches on them never reach its tap and drag, while every
  // touch around them does.
  ui::Node touches = touchLayer(panel);
  if (snapshot.isPresenting) {
    const auto fade = [&](ui::Node content) {
      return content.transition(ui::AnyTransition::opacity()).animation(ui::Animation::spring(0.25, 1), snapshot.isPresenting);
    };
    touches = touches.overlay(fade(mainContent(panel, snapshot)), ui::Alignment::top());
    // The footer is overlaid after the card, so it is drawn on top where a tall card reaches it.
    if (snapshot.conversationID) {
      touches = touches.overlay(
          fade(footer(supplementaryFooterText(*snapshot.conversationID, snapshot.shortVersion, snapshot.build))),
          ui::Alignment::bottom());
    }
  }
  ui::Node root = ZStack(ui::Alignment::top(), {glow(snapshot.isPresenting), touches})
                      .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::top());
  // The accessibility text sizes draw as the smallest of them; the others as
  // they are, the user's own choice above the panel included (a fixed range
  // here would replace that choice).
  return Component([root](ui::BuildContext& ctx) {
    ui::DynamicTypeSize size = ui::toDynamicTypeSize(ui::contentSizeCategory(ctx));
    if (ui::isAccessibilitySize(size)) size = ui::DynamicTypeSize::accessibility1;
    // The same value as lower and upper bound pins everything in the panel to that size.
    return ui::dynamicTypeSize(root, size, size);
  });
}

}  // namespace zorb::shell::navigation
