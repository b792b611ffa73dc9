/*
 * Builds the tile of one voice personality from plain values. ZorbSpeechPersonalityView copies a
 * record into a PersonalityTile, with fallbacks for its optional fields, and
 * PersonalityViewTemplate lays that out in layers: the symbol above the title row, the highlight
 * behind them, the corner mark and border on top. Selection decides the colours, the tint and
 * whether a tap is taken. No state is kept here, so a tile changes by being built again.
 */
#include "app/voice/personalities/personality_view_template.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

ui::Color personalitySelectionColor() {
  return ui::Color::dynamic(ui::Color::fromRGB24(0x0069FF, 1, ui::ColorSpace::displayP3), ui::Color::white());
}

ui::Color personalityLightningColor() {
  return ui::Color::dynamic(ui::Color::fromRGB24(0x0085FF, 1, ui::ColorSpace::displayP3),
                            ui::Color::fromRGB24(0x5A99FF, 1, ui::ColorSpace::displayP3));
}

ui::Node PersonalityViewTemplate(PersonalityTile tile) {
  // The tile is captured by value because the component's body can run after this function has
  // returned.
  return Component([tile](ui::BuildContext& ctx) {
    auto scaled = [&ctx](double v) { return appui::scaledMetric(ctx, v); };
    const ui::Font footnote = ui::Font::preferred(ui::TextStyle::footnote);
    // An override wins even on a selected tile: set to 0.3 it draws the icon at 0.3, while without
    // it the icon gets 1 when selected and 0.5 when not.
    const double iconOpacity = tile.overrideForegroundOpacity.value_or(tile.selected ? 1.0 : 0.5);
    std::vector<ui::Node> titleRow = {Text(tile.title).fontWeight(ui::FontWeight::medium).accessibilityIdentifier("tile.title")};
    if (tile.show18Plus) {
      titleRow.push_back(Text("18+").fontWeight(ui::FontWeight::medium).fixedSize().opacity(0.5).scaleEffect(0.8)
                             .accessibilityIdentifier("tile.18plus"));
    }
    ui::Node content =
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = scaled(tile.verticalSpacing)},
               {ImageNode(ui::Image::systemNamed(tile.icon))
                    .font(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::medium))
                    .frame(scaled(tile.iconLength), scaled(tile.iconLength), ui::Alignment::leading())
                    .accessibilityIdentifier("tile.icon")
                    .opacity(iconOpacity),
                HStack({.alignment = ui::VerticalAlignment::center, .spacing = scaled(tile.horizontalSpacing)}, titleRow)
                    .font(footnote)
                    .lineLimit(1)})
            .foregroundColor(tile.selected ? personalitySelectionColor() : ui::Color::system(ui::SystemColor::label));
    const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 16, true};
    ui::Node background = appui::BackgroundHighlightView(0.5, 0.1);
    // The tint lies over the highlight but is still part of the background, so it is clipped to
    // the same rounded shape and stays behind the text.
    if (tile.selected) background = background.overlay(ColorNode(personalitySelectionColor().opacity(0.1)));
    ui::Node mark;
    bool hasMark = true;
    // The corner holds a single mark, so lightning wins when both flags are set.
    if (tile.showLightningIcon) {
      mark = ImageNode(ui::Image::systemNamed("bolt.fill"))
                 .foregroundColor(personalityLightningColor())
                 .font(footnote.withWeight(ui::FontWeight::medium))
                 .scaleEffect(0.7)
                 .accessibilityIdentifier("tile.lightning");
    } else if (tile.showKids) {
      mark = Text("KIDS").font(footnote.withWeight(ui::FontWeight::medium)).fixedSize().opacity(0.5).scaleEffect(0.8)
                 .accessibilityIdentifier("tile.kids");
    } else {
      hasMark = false;
    }
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    const ui::Color border = tile.selected ? personalitySelectionColor().opacity(0.5)
                                           : ui::Color::system(ui::SystemColor::label).opacity(dark ? 0.05 : 0.1);
    // The order matters here. The bottom paddings add up (10 + 1.5 = 11.5 by default, before
    // scaling), and the background comes after the paddings and the minimum width so that it
    // covers them too. The clip comes before the shadow, which would otherwise be cut off at the
    // shape's edge.
    ui::Node shaped =
        content.padding(ui::Edge::horizontal, scaled(tile.horizontalPadding))
            .padding(ui::Edge::vertical, scaled(tile.verticalPadding))
            .padding(ui::Edge::bottom, scaled(tile.additionalBottomPadding))
            .frame(scaled(tile.minWidth), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                   ui::Alignment::leading())
            .background(background.clipShape(shape).shadow(ui::Color::black().opacity(0.05), 10, 0, 8));
    if (hasMark) shaped = shaped.overlay(mark.padding(10), ui::Alignment::topTrailing());
    shaped = shaped.overlay(appui::StrokeBorder::strokeInside(shape, border, dark ? 2 : 0.75))
                 .frame(std::nullopt, std::nullopt, scaled(tile.maxWidth), std::nullopt, std::nullopt, std::nullopt)
                 .accessibilityLabel(tile.title);
    // A selected tile, or one without an action, gets no gesture at all. The content shape matches
    // the drawn outline, so taps are taken within the rounded tile.
    if (!tile.selected && tile.action) shaped = shaped.contentShape(shape).onTapGesture(tile.action);
    return shaped;
  });
}

ui::Node ZorbSpeechPersonalityView(const models::VoicePersonality& personality, bool selected,
                                   std::function<void()> action) {
  PersonalityTile tile;
  // A record without an icon gets the circle, and a flag that is absent counts as false.
  tile.icon = personality.icon.value_or("circle");
  tile.title = personality.title;
  tile.showLightningIcon = personality.enableSearch.value_or(false);
  tile.show18Plus = personality.mature.value_or(false);
  tile.showKids = personality.kids.value_or(false);
  tile.selected = selected;
  tile.action = std::move(action);
  return PersonalityViewTemplate(std::move(tile));
}

}  // namespace zorb::voice
