/*
 * Builds the gallery page as a tree of nodes from a list of images and two callbacks. Once the
 * page's width is known, the layout functions give the column width and split the image positions,
 * and each position becomes a tile button whose look comes from the state that tileFor reports. A
 * tap goes back through the image's identifier to a page index and on to openLightbox. The title
 * bar lies over the scrolling grid, which is padded by the bar's height.
 */
#include "app/imagegen/library/image_gallery_view.h"

#include "app/imagegen/library/image_gallery_layout.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

ui::Color labelWithAlpha(double alpha) { return ui::Color::system(ui::SystemColor::label).withAlphaComponent(alpha); }

ui::Node tile(const GalleryTile& content, double width, const std::string& id, const std::string& promptText,
              std::function<void()> open) {
  const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 18, .continuous = true};
  ui::Node picture;
  // Only the loaded case changes this, so loading and failed tiles stay square.
  double height = width;
  switch (content.state) {
    case GalleryTile::State::loaded:
      height = galleryTileHeight(width, content.picture.size());
      picture = ImageNode(content.picture).resizable().aspectRatio(std::nullopt, true);
      break;
    case GalleryTile::State::loading:
      picture = ColorNode(labelWithAlpha(0.1));
      break;
    case GalleryTile::State::failed:
      picture = ZStack({ColorNode(labelWithAlpha(0.03)),
                        ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 22))
                            .foregroundColor(ui::Color::system(ui::SystemColor::label))
                            .opacity(0.1)});
      break;
  }
  // The order matters: the frame fixes the size first, the clip then cuts what lies outside the
  // rounded shape, and the border is drawn last so that the clip does not trim its stroke.
  ui::Node framed = std::move(picture)
                        .frame(width, height)
                        .clipShape(shape)
                        .overlay(ShapeNode(shape).stroke(ui::Color::white().withAlphaComponent(0.1), 1));
  (void)promptText;  // the accessibility value, once the platform carries one
  return Button(std::move(framed), std::move(open))
      .frame(width, height)
      .accessibilityLabel("Image")
      .accessibilityIdentifier("gallery-tile-" + id);
}

}  // namespace

ui::Node ImageGalleryView(std::vector<models::ImageGeneration> images,
                          std::function<GalleryTile(const models::ImageGeneration&)> tileFor,
                          std::function<void(std::size_t index)> openLightbox) {
  // The closure owns the list and both callbacks, because it can run after this function has
  // returned.
  return GeometryReader([images = std::move(images), tileFor = std::move(tileFor),
                         openLightbox = std::move(openLightbox)](const ui::GeometryProxy& proxy) {
    const double width = galleryColumnWidth(proxy.size.width);
    const GalleryColumns columns = galleryColumns(images.size());
    // Captures by reference, which is fine only because it is called within this same pass; the
    // tap closures below outlive the pass and so copy what they need.
    auto column = [&](const std::vector<std::size_t>& positions, const std::string& id) {
      std::vector<ui::Node> tiles;
      for (std::size_t i : positions) {
        const models::ImageGeneration& image = images[i];
        const std::string tileID = image.id();
        // Without a tileFor callback a default tile is used, which shows as loading. The
        // accessibility identifier is built from the position, so it stays unique even when two
        // images share an identifier; the tap looks up the identifier instead, so with identifiers
        // a, b, a the third tile opens page 0.
        tiles.push_back(tile(tileFor ? tileFor(image) : GalleryTile{}, width, std::to_string(i), image.promptText(),
                             [images, tileID, openLightbox] {
                               if (openLightbox) openLightbox(galleryLightboxIndex(images, tileID));
                             }));
      }
      return VStack({.spacing = kGallerySpacing}, std::move(tiles)).frame(width, std::nullopt, ui::Alignment::top())
          .accessibilityIdentifier(id);
    };
    // Top alignment keeps the first row level when the columns differ in height, as with three
    // images, where the left column has two tiles and the right one.
    ui::Node grid = HStack({.alignment = ui::VerticalAlignment::top, .spacing = kGallerySpacing},
                           {column(columns.left, "gallery-column-0"), column(columns.right, "gallery-column-1")});
    // Used both as the bar's height and as the grid's top padding; the two must agree, or the
    // first row would start under the bar or leave a gap.
    const double headerHeight = 52;
    ui::Node titleBar =
        HStack({ImageNode(ui::Image::systemNamed("line.3.horizontal", 20)), Spacer(),
                Text("Images").fontWeight(ui::FontWeight::semibold).scaleEffect(1.05).padding(ui::EdgeInsets{4, 0, 4, 0}),
                Spacer(), ImageNode(ui::Image::systemNamed("square.and.pencil", 20))})
            .padding(ui::EdgeInsets{0, 12, 0, 12})
            .frame(std::nullopt, headerHeight)
            .background(appui::CustomBlurEffectViewRepresentable(
                50, ui::Color::system(ui::SystemColor::systemBackground), 0.75))
            .accessibilityIdentifier("gallery-title-bar");
    // The bar comes after the scroll view so that it is drawn over the tiles passing beneath it.
    return ZStack(ui::Alignment::top(),
                  {ScrollView(grid.padding(ui::EdgeInsets{headerHeight, 0, 0, 0})), titleBar});
  });
}

}  // namespace zorb::imagegen
