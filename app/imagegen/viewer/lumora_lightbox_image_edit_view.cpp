/*
 * Builds the node tree for an image-edit conversation and feeds it from one shared model. The
 * container measures the list, the list turns messages into rows, and a row stacks an optional
 * text bubble over an image grid, two placeholders or nothing. The list copies the model's
 * published conversation into component state, so a new value rebuilds the rows. An image tile
 * asks the model for a request, passes it to the model's pipeline and keeps the resulting picture
 * in its own state. Taps, load errors and the measured size go back out through the model.
 */
#include "app/imagegen/viewer/lumora_lightbox_image_edit_view.h"

#include <chrono>
#include <numbers>
#include <string>

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/flow_layouts.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

using Model = std::shared_ptr<LumoraImageEditConversationViewModel>;

// Shared by the text bubble and the image grid of a message, so both parts move alike; the shorter
// spring below serves changes inside a tile.
const ui::Animation kSpringHalf = ui::Animation::spring(0.5, 1);
const ui::Animation kSpringShort = ui::Animation::spring(0.3, 1);
constexpr double kCellCornerRadius = 12;

// A rectangle whose four corners have their own radii (continuous look
// approximated by quarter circles).
ui::ShapeSpec bubbleShape() {
  // Only the bottom right corner is tighter, on the side where textBubble's Spacer pushes the
  // bubble.
  struct Corners {
    double topLeft = 24, topRight = 24, bottomRight = 12, bottomLeft = 24;
  } c;
  ui::ShapeSpec shape;
  shape.kind = ui::ShapeKind::custom;
  shape.continuous = true;
  // Captures the radii by value, because the outline is asked for after this function has returned
  // and `c` is gone.
  shape.outline = [c](double w, double h) {
    std::vector<std::pair<double, double>> points;
    // Half the shorter side is the largest radius at which two neighbouring arcs still fit. A 100
    // by 36 bubble has a limit of 18, so the 24-point corners shrink to 18 while the 12-point one
    // stays.
    const double limit = std::min(w, h) / 2;
    auto corner = [&](double radius, double cx, double cy, double from) {
      const double r = std::min(radius, limit);
      constexpr int kSteps = 8;
      // Both ends are included, which gives nine points per corner. The straight sides are simply
      // the gap between one arc's last point and the next arc's first.
      for (int k = 0; k <= kSteps; ++k) {
        const double angle = from + (std::numbers::pi / 2) * k / kSteps;
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
      }
    };
    // The arc centres need the same clamp as the arcs themselves; with an unclamped centre a
    // shrunken arc would no longer touch the sides.
    auto r = [&](double radius) { return std::min(radius, limit); };
    // Corners run clockwise on screen, since y grows downwards. In the 100 by 36 bubble the first
    // arc has its centre at (18, 18) and goes from (0, 18) to (18, 0); the bottom right one goes
    // from (100, 24) to (88, 36). Another order would make the outline cross itself.
    corner(c.topLeft, r(c.topLeft), r(c.topLeft), std::numbers::pi);
    corner(c.topRight, w - r(c.topRight), r(c.topRight), 1.5 * std::numbers::pi);
    corner(c.bottomRight, w - r(c.bottomRight), h - r(c.bottomRight), 0);
    corner(c.bottomLeft, r(c.bottomLeft), h - r(c.bottomLeft), 0.5 * std::numbers::pi);
    return points;
  };
  return shape;
}

// Used for a tile's fill, its border and its clip, which have to agree or the border would be cut
// at the corners.
ui::ShapeSpec cellShape() { return {.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = kCellCornerRadius, .continuous = true}; }

// Serves requests and answers alike: the Spacer takes the free width and keeps the bubble at the
// trailing edge, which is also the point it scales from. One shape both clips the background and
// draws the border.
ui::Node textBubble(const std::string& text) {
  const ui::ShapeSpec shape = bubbleShape();
  return HStack({.spacing = 0},
                {Spacer(),
                 Text(text)
                     .padding(ui::EdgeInsets{8, 14, 8, 14})
                     .background(appui::BackgroundHighlightView(0.5, 0.1))
                     .clipShape(shape)
                     .overlay(appui::StrokeBorder::standard(shape))
                     .accessibilityIdentifier("EditBubble")})
      .transition(ui::AnyTransition::scale(0.95, ui::UnitPoint::trailing()).combined(ui::AnyTransition::opacity()))
      .animation(kSpringHalf);
}

// Two empty places side by side where an answer's images will be.
ui::Node placeholders() {
  // A clear colour has no shape of its own, so the ratio supplies it. The ratio is width over
  // height: at 2/3, a place 180 points wide is 270 high.
  auto place = [] {
    return ColorNode(ui::Color::clear()).aspectRatio(kImageEditDefaultAspectRatio, true).accessibilityIdentifier(
        "EditPlaceholder");
  };
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, {place(), place()});
}

// Loads `url` into `picture`; the first success stops the pulse.
void loadPicture(const Model& model, const models::GeneratedImage& image, ui::State<bool> showFlash,
                 ui::State<std::optional<ui::Image>> picture) {
  // Without a url there is nothing to load yet; the tile's onChange handler calls again once one
  // arrives.
  if (!image.url || !model->makeImageRequest) return;
  auto request = model->makeImageRequest(*image.url);
  if (!request) return;  // the request maker reports its own reason
  const double progress = image.progress.value_or(0.0);
  // The callback holds the model, so its log functions can still be reached however late the
  // result comes.
  model->pipeline(*request, [model, progress, showFlash, picture](Result<ui::Image> result) {
    if (!result) {
      // std::to_string writes six decimals, so the trailing zeros are trimmed but one digit is
      // kept after the point: "0.500000" becomes "0.5", and "1.000000" becomes "1." and then
      // "1.0".
      std::string shown = std::to_string(progress);
      shown.erase(shown.find_last_not_of('0') + 1);
      if (!shown.empty() && shown.back() == '.') shown += '0';
      const std::string error = result.error().describe();
      if (model->logError) {
        model->logError("Error loading image in streaming image view: Progress: " + shown + ", " + error);
      }
      if (model->record) model->record("image_loading_error", {{"error", error}, {"source", "lumora_image_edit"}});
      // A failure leaves both states alone: a picture loaded earlier stays visible, and a tile
      // without one goes on pulsing.
      return;
    }
    // Has to be tested before the next line stores the picture, because afterwards a first load
    // could not be told from a later one.
    if (!picture.get()) ui::withAnimation(ui::Animation::defaultAnimation(), [&] { showFlash.set(false); });
    ui::withAnimation(kSpringShort, [&] { picture.set(*result); });
  });
}

}  // namespace

ui::Node GeneratedImageView(Model model, double aspectRatio, models::GeneratedImage generatedImage) {
  return Component([model, aspectRatio, generatedImage](ui::BuildContext& ctx) {
    // This state belongs to the tile, not to the message; GeneratedImagesView gives the tile the
    // image's id so that the state stays with its image when the grid is rebuilt.
    auto showFlash = ctx.state<bool>(false);
    auto phase = ctx.state<bool>(false);
    auto picture = ctx.state<std::optional<ui::Image>>(std::nullopt);
    const bool moderated = generatedImage.moderated;
    const bool flashing = showFlash.get();
    const std::optional<ui::Image> shown = picture.get();
    // Tied to `flashing`, so the tile drops back to half opacity when the flash ends, whichever
    // phase the timer left behind.
    const bool bright = flashing && phase.get();

    // Copies what it uses, because the button calls it again for its pressed and released looks
    // after this build has returned. Layers are pushed from back to front.
    auto content = [=]() {
      std::vector<ui::Node> layers;
      layers.push_back(ColorNode(ui::Color::clear()));
      layers.push_back(ShapeNode(cellShape())
                           .fill(ui::Color::white().opacity(0.12))
                           .overlay(appui::StrokeBorder::standard(cellShape()))
                           .opacity(bright ? 1 : 0.5)
                           .animation(ui::Animation::linear(1.2), bright)
                           .accessibilityIdentifier("EditLoadingTile"));
      if (shown) {
        // Filling the cell: the cell's shape comes from the message, not the picture.
        layers.push_back(ImageNode(*shown)
                             .resizable()
                             .aspectRatio(std::nullopt, true)
                             .frame(0.0, std::nullopt, 1e300, 0.0, std::nullopt, 1e300)
                             .clipped()
                             .accessibilityIdentifier("EditImage"));
      }
      // Pushed after the picture, so the blur lies over it.
      if (moderated) {
        layers.push_back(appui::CustomBlurEffectViewRepresentable(16, std::nullopt, 0.5).accessibilityIdentifier(
            "EditModeratedBlur"));
      }
      // Clipping the whole stack rounds the picture and the blur together; the symbol is overlaid
      // afterwards and so stays sharp above the blur.
      ui::Node cell = ZStack(layers).clipShape(cellShape());
      if (moderated) {
        cell = cell.overlay(ImageNode(ui::Image::systemNamed("eye.slash"))
                                .font(ui::Font::preferred(ui::TextStyle::title2))
                                .opacity(0.25)
                                .accessibilityIdentifier("eye.slash"));
      }
      return cell.animation(kSpringShort, moderated);
    };
    auto action = [model, generatedImage, aspectRatio, picture] {
      // Only a progress of exactly 1.0 lets the tap through; a missing value or 0.99 does nothing.
      // The picture is read at the moment of the tap and may still be empty.
      if (!generatedImage.progress || *generatedImage.progress != 1.0) return;
      if (model->pressedGeneratedImage) model->pressedGeneratedImage(generatedImage, aspectRatio, picture.get());
    };
    appui::ButtonViewOptions options{.downDuration = 0.1, .upDuration = 0.5};
    return appui::ButtonView(action,
                             [content](bool pressed) {
                               return content().opacity(pressed ? 0.5 : 1).scaleEffect(pressed ? 0.98 : 1);
                             },
                             options)
        .accessibilityIdentifier("GeneratedImage-" + generatedImage.id)
        .onAppear([model, generatedImage, showFlash, picture] {
          // Set before loading starts: if the pipeline answered at once, the reverse order would
          // switch the flash on again after the load had ended it.
          showFlash.set(true);
          loadPicture(model, generatedImage, showFlash, picture);
        })
        .onDisappear([showFlash] { showFlash.set(false); })
        .onChange<std::optional<std::string>>(generatedImage.url,
                                              [model, generatedImage, showFlash, picture](const auto&, const auto& url) {
                                                // A url that becomes null starts no load and leaves
                                                // the current picture in place.
                                                if (url) loadPicture(model, generatedImage, showFlash, picture);
                                              })
        // The tile pulses between half and full opacity every 1.2 s while it loads.
        .onReceive([model, showFlash, phase]() -> std::function<void()> {
          if (!model->loop) return [] {};
          // The returned cleanup function owns the timer's handle. std::function needs a copyable
          // callable, which the shared pointer provides.
          auto timer = std::make_shared<runtime::Cancellable>(
              model->loop->scheduleTimer(std::chrono::milliseconds(1200), true, [showFlash, phase] {
                // The timer keeps ticking after loading, but flips the phase only while the flash
                // is on. Its interval equals the 1.2 s fade, so one fade ends as the next begins
                // and a full cycle takes 2.4 s.
                if (showFlash.get()) phase.set(!phase.get());
              }));
          return [timer] { timer->cancel(); };
        });
  });
}

ui::Node GeneratedImagesView(Model model, double aspectRatio, std::vector<models::GeneratedImage> generatedImages) {
  std::vector<ui::Node> cells;
  for (const auto& image : generatedImages) {
    // All cells take the message's ratio rather than their own picture's, so the grid does not
    // shift when pictures arrive.
    cells.push_back(GeneratedImageView(model, aspectRatio, image).aspectRatio(aspectRatio).id(image.id));
  }
  return LayoutNode(std::make_shared<appui::VerticalWaterfallLayout>(2, 8, 8), std::move(cells))
      .accessibilityIdentifier("EditImageGrid");
}

ui::Node ImageEditMessageView(Model model, LumoraImageEditConversation::ImageEditMessage message) {
  std::vector<ui::Node> parts;
  if (!message.text.empty()) parts.push_back(textBubble(message.text));
  ui::Node images = EmptyNode();
  // Three cases: images give the grid, an answer without images gives the placeholders even if it
  // has text, and a user's message without images keeps the empty node.
  if (!message.generatedImages.empty()) {
    images = GeneratedImagesView(model, message.aspectRatio.value_or(kImageEditDefaultAspectRatio),
                                 message.generatedImages)
                 .transition(ui::AnyTransition::scale(0.95).combined(ui::AnyTransition::opacity()))
                 .animation(kSpringHalf);
  } else if (!message.isUser) {
    images = placeholders();
  }
  parts.push_back(images.padding(ui::Edge::bottom, 16));
  return VStack({.alignment = ui::HorizontalAlignment::center}, std::move(parts))
      .accessibilityIdentifier("EditMessage");
}

ui::Node LumoraLightboxImageEditView(Model model, std::optional<LumoraImageEditConversation> conversation) {
  return Component([model, conversation](ui::BuildContext& ctx) {
    // The argument only seeds the state; later values come from the subscription below.
    auto shown = ctx.state<std::optional<LumoraImageEditConversation>>(conversation);
    std::vector<ui::Node> rows;
    if (const auto& current = shown.get()) {
      for (const auto& message : current->messages) {
        rows.push_back(ImageEditMessageView(model, message).id(message.messageLocalID));
      }
    }
    // A tap on the conversation's empty space closes whatever keyboard is
    // up. With no message there is no conversation to tap: the host keeps
    // its place 10 points high, and the empty list's insets, centred on
    // that place, would take touches in bands beside it that no one sees
    // and that the host's bounds leave out.
    const bool hasMessages = !rows.empty();
    // May be null, which the tap handler checks before it looks for a first responder.
    ui::Window* window = ctx.window();
    // The content shape gives the clear fill an area that takes touches. As a background it lies
    // behind the rows, so a tile's button gets its own taps.
    ui::Node background = Rectangle()
                              .fill(ui::Color::clear())
                              .contentShape({.kind = ui::ShapeKind::rectangle})
                              .onTapGesture([window] {
                                if (!window) return;
                                if (ui::View* responder = window->firstResponder()) responder->resignFirstResponder();
                              })
                              .allowsHitTesting(hasMessages);
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 12}, std::move(rows))
        .padding(ui::EdgeInsets{12, 8, 12, 8})
        .maxWidth()
        .background(background)
        .accessibilityIdentifier("EditConversation")
        .onReceive([model, shown]() -> std::function<void()> {
          // The subscription lives as long as the returned cleanup function, which cancels it.
          auto sub = std::make_shared<runtime::Cancellable>(model->lumoraImageEditConversation.sink(
              [shown](const std::optional<LumoraImageEditConversation>& value) { shown.set(value); }));
          return [sub] { sub->cancel(); };
        });
  });
}

ui::Node LumoraLightboxImageEditViewContainer(Model model) {
  // The width follows the host but the height is the list's own. If the list were squeezed to the
  // host's height, the size sent here would only repeat that height, and the host, which is sized
  // from it, could not grow.
  ui::Node list = appui::readContentSize(LumoraLightboxImageEditView(model).fixedSize(false, true),
                                         [model](ui::Size size) { model->canvasSize.send(size); });
  // The clear layer fills the host and the list is pinned to the top, so it does not drift to the
  // middle while the host's height differs from its own.
  return ZStack(ui::Alignment::top(), {ColorNode(ui::Color::clear()), list});
}

}  // namespace zorb::imagegen
