/*
 * Builds the card frame and its inner spacing by nesting small nodes: the panel and the section
 * titles both get their margins from ZorbCardInset. Nodes that depend on text size or appearance
 * are wrapped in Component, because those values come from the build context and are looked up
 * when the node is built.
 */
#include "app/cards/zorb_card_chrome.h"

#include <utility>

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

namespace {

ui::Color displayP3WithOpacity(std::uint32_t rgb, double opacity) {
  return ui::Color::fromRGB24(rgb, opacity, ui::ColorSpace::displayP3);
}

}  // namespace

// The clip and the border both take their outline from here, so the stroke follows the clipped
// corners.
ui::ShapeSpec cardShape() { return {ui::ShapeKind::roundedRectangle, kCardCornerRadius, true}; }

ui::Node ZorbCardInset(ui::EdgeSet edges, std::vector<ui::Node> content) {
  return Component([edges, content = std::move(content)](ui::BuildContext& ctx) {
    // One edge is enough to pad its whole axis: Edge::top alone gives 14 above and 14 below at the
    // default text size, and 0 at the sides.
    const double vertical = (edges & (ui::Edge::top | ui::Edge::bottom)) ? appui::scaledMetric(ctx, kCardVerticalPadding) : 0;
    const double horizontal =
        (edges & (ui::Edge::leading | ui::Edge::trailing)) ? appui::scaledMetric(ctx, kCardHorizontalPadding) : 0;
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, kCardVerticalSpacing)},
                  content)
        .padding(ui::Edge::vertical, vertical)
        .padding(ui::Edge::horizontal, horizontal);
  });
}

ui::Node ZorbCardContent(std::vector<ui::Node> content) {
  // The order of modifiers matters: widening comes before the background so that the panel fills
  // the width, and the border goes on after the clip so that the clip does not cut it. The border
  // takes no hits, which leaves touches to the content. Nothing is padded inside the panel, so
  // callers inset their own content.
  ui::Node card = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(content))
                      .maxWidth(1e300, ui::Alignment::leading())
                      .background(appui::BackgroundHighlightView(0.5, 0.1))
                      .clipShape(cardShape())
                      .overlay(ZorbCardStrokeBorder(cardShape()).allowsHitTesting(false));
  return ZorbCardInset(ui::Edge::all, {std::move(card)});
}

ui::Node ZorbCardSection(std::string title, ui::Node content) {
  return Component([title = std::move(title), content = std::move(content)](ui::BuildContext& ctx) {
    // Only the title is inset, 16 at each side by default; the content is placed as given and
    // brings its own side margins.
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, kCardVerticalSpacing)},
                  {ZorbCardInset(ui::Edge::leading | ui::Edge::trailing,
                                 {Text(title).font(ui::Font::preferred(ui::TextStyle::subheadline)).opacity(0.5)}),
                   content});
  });
}

ui::Node ZorbCardSections(std::vector<ui::Node> content) {
  return Component([content = std::move(content)](ui::BuildContext& ctx) {
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = appui::scaledMetric(ctx, kCardSectionsSpacing)},
                  content)
        .padding(ui::Edge::vertical, appui::scaledMetric(ctx, kCardVerticalPadding));
  });
}

ui::Node ZorbCardStrokeBorder(ui::ShapeSpec shape, CardBorderLook look) {
  return Component([shape = std::move(shape), look](ui::BuildContext& ctx) {
    // Any style other than dark, an unspecified one included, takes the light look.
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    return appui::StrokeBorder::strokeInside(shape, displayP3WithOpacity(dark ? look.darkColor : look.lightColor,
                                                       dark ? look.darkOpacity : look.lightOpacity),
                                             dark ? look.darkLineWidth : look.lightLineWidth);
  });
}

}  // namespace zorb::cards
