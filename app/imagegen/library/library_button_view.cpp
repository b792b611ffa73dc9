/*
 * Builds the library button as a node tree from a state that is read once, while the tree is
 * built. Tiles, badge and flags are worked out first and copied into a label closure that runs
 * again with the pressed flag, so a changed state shows only after the node is built again. The
 * badge ring and the live ring share one arc builder, which takes a fraction and not a percent.
 */
#include "app/imagegen/library/library_button_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/font.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

ui::Color blue() { return ui::Color::system(ui::SystemColor::systemBlue); }

// An arc from 12 o'clock growing clockwise to `fraction` of the circle.
ui::Node ring(double fraction, const ui::Color& color, double width, double side) {
  ui::Path arc;
  // The radius is half the side, so the stroke is centred on the frame's edge and half its width
  // falls outside. A fraction of 0.25 ends the arc at 3 o'clock.
  const double r = side / 2;
  arc.addArc({r, r}, r, -std::numbers::pi / 2, -std::numbers::pi / 2 + 2 * std::numbers::pi * std::clamp(fraction, 0.0, 1.0),
             true);
  ui::ShapeSpec spec{.kind = ui::ShapeKind::custom};
  spec.path = std::make_shared<const ui::Path>(arc);
  return ShapeNode(spec).stroke(color, ui::StrokeStyle{.lineWidth = width, .lineCap = ui::LineCap::round}).frame(side, side);
}

ui::Node thumbnail(const std::optional<ui::Image>& picture, std::size_t index) {
  const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 8, .continuous = true};
  ui::Node content = picture ? ImageNode(*picture).resizable().aspectRatio(std::nullopt, true)
                             : ColorNode(ui::Color::clear());
  // The clip comes before the border and the transforms, so the border scales and turns with the
  // cut tile. Index 2 is drawn at scale 1.05, turned 15 degrees.
  return ZStack({ColorNode(ui::Color::clear()), std::move(content)})
      .frame(kLibraryThumbnailLength, kLibraryThumbnailLength)
      .clipShape(shape)
      .overlay(appui::StrokeBorder::standard(shape))
      .scaleEffect(LibraryButtonState::thumbnailScale(index))
      .rotationEffect(radians(LibraryButtonState::thumbnailRotation(index)))
      .accessibilityIdentifier("library-thumbnail-" + std::to_string(index));
}

ui::Node checkmark() {
  // The box must match the 13 by 16 frame below, since the points are laid out in it. Three points
  // are read by index without a check.
  const auto points = LibraryButtonState::checkmarkPoints({0, 0, 13, 16});
  ui::Path path;
  path.moveTo(points[0]);
  path.addLineTo(points[1]);
  path.addLineTo(points[2]);
  ui::ShapeSpec spec{.kind = ui::ShapeKind::custom};
  spec.path = std::make_shared<const ui::Path>(path);
  return ShapeNode(spec)
      .stroke(ui::Color::white(),
              ui::StrokeStyle{.lineWidth = 2.2, .lineCap = ui::LineCap::round, .lineJoin = ui::LineJoin::round})
      .frame(13, 16)
      .shadow(ui::Color::black().withAlphaComponent(0.9), 3, 0, 2)
      .rotationEffect(radians(15))
      .offset(0, -1)
      .accessibilityIdentifier("library-checkmark");
}

ui::Node badge(const LibraryButtonState& state) {
  // The ring is laid on after the circle clip, which would otherwise cut it: its side is 24 + 2 =
  // 26, so the 2-wide stroke runs from radius 12 to 14, just outside the disc.
  ui::Node disc = ZStack({appui::CustomBlurEffectViewRepresentable(8, ui::Color::white(), 0.1),
                          ColorNode(blue().withAlphaComponent(0.9))})
                      .clipShape({.kind = ui::ShapeKind::circle})
                      .overlay(ring(state.combinedProgress(), ui::Color::white(), 2, kLibraryBadgeLength + 2))
                      .shadow(ui::Color::black().withAlphaComponent(0.5), 6, 0, 4);
  ui::Node count = Text(std::to_string(state.badgeCount()))
                       .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium))
                       .foregroundColor(ui::Color::white())
                       .shadow(ui::Color::black().withAlphaComponent(0.5), 4, 0, 2);
  return ZStack({std::move(disc), std::move(count)})
      .frame(kLibraryBadgeLength, kLibraryBadgeLength)
      // Centred on the stack's top-trailing corner, then nudged in.
      .offset(kLibraryBadgeLength / 2 - 6, -kLibraryBadgeLength / 2 + 4)
      .accessibilityIdentifier("library-badge");
}

}  // namespace

ui::Node LibraryButtonView(const LibraryButtonState& state,
                           std::function<std::optional<ui::Image>(const LumoraImage&)> picture,
                           std::function<void()> onTap) {
  std::vector<ui::Node> stack;
  // Later items lie above earlier ones in the ZStack, and the same index sets the tile's tilt and
  // scale. Without a picture function each tile stays empty.
  for (std::size_t i = 0; i < state.images().size(); ++i) {
    stack.push_back(thumbnail(picture ? picture(state.images()[i]) : std::nullopt, i));
  }
  const bool pending = state.badgeCount() > 0;
  // The label is built again on every press: it keeps what it shows, not the state.
  const bool showCheckmark = state.showCheckmark();
  const bool scaledUp = state.isScaledUp();
  const bool liveRing = state.showsLiveRing();
  const double progress = state.progress();
  ui::Node badgeNode = pending ? badge(state) : EmptyNode();
  auto label = [stack, pending, showCheckmark, scaledUp, liveRing, progress, badgeNode](bool pressed) {
    ui::Node content;
    if (stack.empty()) {
      content = ImageNode(ui::Image::named("zorb-photo-library", {24, 24})).accessibilityIdentifier("library-icon");
    } else {
      // A copy, because the label can run many times and the checkmark belongs to one run only.
      std::vector<ui::Node> layers = stack;
      if (showCheckmark) layers.push_back(checkmark());
      // The bump scales tiles and checkmark together; the badge is laid on afterwards and keeps
      // its size.
      ui::Node fanned = ZStack(std::move(layers))
                            .scaleEffect(scaledUp ? 1.2 : 1)
                            .padding(ui::EdgeInsets{0, 0, 0, 9})
                            .accessibilityIdentifier("library-stack");
      content = pending ? fanned.overlay(badgeNode, ui::Alignment{ui::HorizontalAlignment::trailing,
                                                                     ui::VerticalAlignment::top})
                        : fanned;
    }
    // The live ring is added after this effect, so pressing does not change it.
    content = appui::pressedEffect(std::move(content), pressed);
    if (liveRing) {
      // A progress of 35 becomes the fraction 0.35, a blue arc of 126 degrees over the full grey
      // circle.
      content = content.overlay(ZStack({Circle().stroke(ui::Color(2.0 / 3, 2.0 / 3, 2.0 / 3), 3),
                                        ring(progress / 100, blue(), 3, 24)})
                                    .frame(24, 24)
                                    .accessibilityIdentifier("library-live-ring"));
    }
    return content;
  };
  // The padding lies outside the 48-point frame, so a pending badge makes the button take up 9
  // points more.
  return appui::ButtonView(std::move(onTap), label)
      .frame(kLibraryButtonLength, kLibraryButtonLength)
      .padding(ui::EdgeInsets{0, 0, 0, pending ? 9.0 : 0.0})
      .accessibilityIdentifier("library-button");
}

}  // namespace zorb::imagegen
