/*
 * Lays out the card's images as tiles, one large tile or a scrolling strip, by stacking each
 * picture over a background and passing the result through one shared tile function for clipping,
 * border and tap. The image pipeline and the window are taken from the build context at each
 * build. Links are checked at the moment of the tap, just before they reach the system.
 */
#include "app/cards/images_card_view.h"

#include <cmath>

#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

constexpr double kStripHeight = 160;
constexpr double kCornerRadius = 12;

// Uses the same corner radius as the border drawn in tile(), so that clip and border follow one
// outline.
ui::ShapeSpec tileShape() { return {.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = kCornerRadius, .continuous = true}; }

// The picture, or the clear placeholder while it loads, when it fails and
// when `original` is no http(s) URL.
ui::Node picture(const std::string& original, const appui::ImagePipeline& pipeline) {
  auto url = foundation::Url::parse(original);
  // A missing pipeline gets the placeholder too, before any request is made.
  if (!url || !pipeline || (url->scheme() != "http" && url->scheme() != "https")) {
    return ColorNode(ui::Color::clear());
  }
  appui::AuthenticatedRequest request;
  request.url = *url;
  return appui::LazyImage(std::move(request), pipeline, [](const appui::LazyImageState& state) {
    if (!state.image) return ColorNode(ui::Color::clear());
    return ImageNode(*state.image).resizable().aspectRatio(std::nullopt, true);
  });
}

ui::Node tile(const ImageItem& item, ui::Node sized, ui::Window* window) {
  // A stroke is centred on its path, so the 0.25 border is inset by half its width, 0.125, to keep
  // its outer edge on the tile's edge. The rectangular content shape lets the clipped corners take
  // taps as well.
  return sized.clipShape(tileShape())
      .overlay(RoundedRectangle(kCornerRadius, true)
                   .stroke(ui::Color::white().opacity(0.75), 0.25)
                   .padding(0.125))
      .contentShape({ui::ShapeKind::rectangle})
      .onTapGesture([link = item.link, window] {
        // The link was copied into the closure because `item` is only a reference into the card.
        // Without a window the tap does nothing.
        if (window && isOpenableLink(link)) window->system().openURL(link);
      });
}

}  // namespace

bool isOpenableLink(const std::string& link) {
  auto url = foundation::Url::parse(link);
  // The host is tested as well, so an http or https address that names no server doesn't open.
  return url && (url->scheme() == "http" || url->scheme() == "https") && url->host() && !url->host()->empty();
}

double singleTileAspectRatio(const ImageItem& item) {
  // Converting first keeps the fraction, so 1600 by 900 gives about 1.78, not 1, and makes a zero
  // height harmless: 1600/0 is infinite and 0/0 not a number, and both end up as 1. A width of 0
  // gives the ratio 0, which also becomes 1.
  const double ratio = static_cast<double>(item.originalWidth) / static_cast<double>(item.originalHeight);
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

ui::Node ImagesCardView(models::ZorbCard zorbCard, ImagesCard imagesCard) {
  (void)zorbCard;
  return Component([card = std::move(imagesCard)](ui::BuildContext& ctx) {
    const appui::ImagePipeline pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
    ui::Window* window = ctx.window();
    // The background lies under the picture and shows through while picture() is still a clear
    // placeholder.
    auto base = [](ui::Node over) {
      return ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)), std::move(over)});
    };
    if (card.images.size() == 1) {
      const ImageItem& item = card.images.front();
      return tile(item, base(picture(item.original, pipeline)).aspectRatio(singleTileAspectRatio(item)), window)
          .accessibilityIdentifier("images.tile")
          .padding(ui::Edge::horizontal, 16);
    }
    // Only the width follows the text size; the height stays at kStripHeight.
    const double imageWidth =
        ui::FontMetrics(ui::TextStyle::body).scaledValue(120, ctx.traits().preferredContentSizeCategory);
    std::vector<ui::Node> tiles;
    for (const ImageItem& item : card.images) {
      tiles.push_back(tile(item, base(picture(item.original, pipeline)).frame(imageWidth, kStripHeight), window)
                          .accessibilityIdentifier("images.tile")
                          .id(item.original));
    }
    // The outer height must include the vertical padding: 160 + 16 + 16 = 192.
    return ScrollView(ui::ScrollAxis::horizontal,
                      HStack({.alignment = ui::VerticalAlignment::center}, std::move(tiles))
                          .frame(std::nullopt, kStripHeight)
                          .padding(ui::Edge::horizontal, 16)
                          .padding(ui::Edge::vertical, 16),
                      false)
        .frame(std::nullopt, kStripHeight + 32)
        .accessibilityIdentifier("images.strip");
  });
}

}  // namespace zorb::cards
