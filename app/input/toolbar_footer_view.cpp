/*
 * Builds two small pieces of toolbar content: the legal line under the input and the panel that
 * asks for microphone use before a voice chat. The legal line appears only when the visibility
 * rule accepts the credentials and the state of the conversation; otherwise an empty node takes
 * its place. The panel keeps no state and reports its button through two callbacks.
 */
#include "app/input/toolbar_footer_view.h"

#include <algorithm>

#include "app/ui/button_view.h"
#include "app/ui/dynamic_colors.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

using ui::hierarchical::primary;

}  // namespace

ui::Node ToolbarFooterView(CredentialsKind credentials, bool isConversationEmpty) {
  if (!footerVisible(credentials, isConversationEmpty)) return EmptyNode();
  return Component([](ui::BuildContext& ctx) {
    // "Terms" and "Privacy Policy" read as links: the tint colour.
    const ui::Color text = primary().withAlphaComponent(0.25);
    const ui::Color link = primary().withAlphaComponent(0.5);
    // The text size stops at "large".
    const auto category = std::min(ctx.traits().preferredContentSizeCategory, ui::ContentSizeCategory::large);
    // The font gets a fixed point size worked out from the capped category, so a user setting
    // above "large" still yields the caption size for "large", while smaller settings shrink the
    // line.
    const auto caption = ui::Font::systemFont(ui::pointSize(ui::TextStyle::caption1, category));
    // The sentence is four separate texts with zero spacing, so the gaps between words come from
    // the spaces inside the strings. Trimming them would run the words together.
    return HStack({.spacing = 0}, {Text("By continuing you agree to the ").foregroundColor(text),
                                   Text("Terms").foregroundColor(link).accessibilityIdentifier("termsLink"),
                                   Text(" and ").foregroundColor(text),
                                   Text("Privacy Policy").foregroundColor(link).accessibilityIdentifier("privacyLink")})
        .font(caption)
        .lineLimit(1)
        .padding(ui::Edge::bottom, 2)
        .accessibilityIdentifier("toolbarFooter");
  });
}

ui::Node DisclaimerView(std::function<void()> continuePressed, std::function<void()> dismiss, double outerSpacing,
                        double innerSpacing) {
  // Either callback may be empty. Continuing runs before dismissing, and the dismissal follows as
  // soon as the first call returns, without waiting for work it may have started.
  auto pressed = [continuePressed = std::move(continuePressed), dismiss = std::move(dismiss)] {
    if (continuePressed) continuePressed();
    if (dismiss) dismiss();
  };
  // The paddings add up: 40 points at the top, 32 at each side and 20 at the bottom.
  return VStack({.spacing = outerSpacing},
                {ImageNode(ui::Image::systemNamed("waveform", 28))
                     .fontWeight(ui::FontWeight::medium)
                     .foregroundColor(appui::dynamicColor(0x0069FF, 0x00B0FF)),
                 VStack({.spacing = innerSpacing},
                        {Text("Talk to Zorb").font(ui::Font::preferred(ui::TextStyle::title3)).fontWeight(
                             ui::FontWeight::medium),
                         Text("Allow microphone to talk to Zorb")
                             .font(ui::Font::preferred(ui::TextStyle::subheadline))
                             .opacity(0.5)
                             .multilineTextAlignment(ui::TextAlignment::center)}),
                 appui::StyledButton(Text("Continue"), pressed, 20).accessibilityIdentifier("continue")})
      .padding(20)
      .padding(ui::Edge::top, 20)
      .padding(ui::Edge::horizontal, 12)
      .accessibilityIdentifier("disclaimer");
}

}  // namespace zorb::input
