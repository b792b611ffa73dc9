/*
 * Composes the download overlay and the blurred background. The overlay limits the progress once
 * and feeds that one value to the ring's trim, its animation and the text, so the three agree.
 * Both views get their pictures through one helper, and the optional picture name decides the
 * backdrop and the ring's centre together.
 */
#include "app/companions/screens/companion_download_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/companions/screens/companion_pictures.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

constexpr double kRingLength = 188;
constexpr double kRingWidth = 6;

// The ring's circle from the top, clockwise on screen: trimming it to the
// progress draws the filled part.
std::shared_ptr<const ui::Path> progressArc() {
  static const auto arc = [] {
    auto path = std::make_shared<ui::Path>();
    // On the track's line: the track is stroked inside the ring's frame.
    const double c = kRingLength / 2, r = c - kRingWidth / 2;
    // Here c is 94 and r is 91, so the line starts at (94, 3) and its 6-point stroke covers the
    // outermost 6 points of the frame. The arc begins at this same point, which makes a trim from
    // 0 grow from the top.
    path->moveTo({c, c - r});
    path->addArc({c, c}, r, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    return std::shared_ptr<const ui::Path>(path);
  }();
  return arc;
}

ui::Node picture(const std::string& name) { return ImageNode(companionPicture(name, {512, 512})).resizable(); }

}  // namespace

std::string downloadedText(double progress) {
  double percent = std::trunc(progress * 100);
  // A NaN or infinite value must not reach the integer cast, whose result would be undefined; it
  // reads as "0% downloaded".
  if (!std::isfinite(percent)) percent = 0;
  return std::to_string(static_cast<long long>(percent)) + "% downloaded";
}

ui::Node CompanionDownloadOverlayView(const std::optional<std::string>& imageName, double progress) {
  ui::Node backdrop = ColorNode(ui::Color::black());
  if (imageName) {
    // The name is copied into the closure, which can run after the caller's optional is gone.
    backdrop = GeometryReader([name = *imageName](const ui::GeometryProxy& proxy) {
      const auto size = proxy.size;
      return ZStack({picture(name).aspectRatio(std::nullopt, true).frame(size.width, size.height).blur(50).clipped(),
                     LinearGradient({{0, ui::Color::black().opacity(0.6)}, {1, ui::Color::black()}},
                                    ui::UnitPoint::top(), ui::UnitPoint::bottom())});
    });
  }
  // Finiteness is tested first because std::clamp would hand a NaN back. So 1.2 becomes 1, while
  // infinity becomes 0.
  const double clamped = std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0);
  std::vector<ui::Node> ring = {
      Circle().stroke(ui::Color::white().opacity(0.16), kRingWidth).frame(kRingLength, kRingLength),
      PathShape(progressArc(), 0, clamped)
          .stroke(ui::Color::white(), ui::StrokeStyle{.lineWidth = kRingWidth, .lineCap = ui::LineCap::round,
                                                      .lineJoin = ui::LineJoin::round})
          .frame(kRingLength, kRingLength)
          .animation(ui::Animation::linear(), clamped)
          .accessibilityIdentifier("downloadRing")};
  // The picture's radius of 80 leaves 8 points clear inside the ring, whose inner edge lies at 94
  // - 6 = 88.
  if (imageName) {
    ring.push_back(picture(*imageName).aspectRatio(std::nullopt, true).frame(160, 160).clipShape({ui::ShapeKind::circle}));
  }
  return ZStack({backdrop.ignoresSafeArea(),
                 VStack({.spacing = 24}, {ZStack(std::move(ring)),
                                          Text(downloadedText(clamped))
                                              .font(ui::Font::systemFont(22, ui::FontWeight::bold))
                                              .accessibilityIdentifier("downloadText")})})
      .maxWidth()
      .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
      .ignoresSafeArea();
}

// The suffix is added here, so callers pass the plain picture name. The outer clip comes after the
// blur, which spreads past the picture's bounds.
ui::Node BackgroundView(const std::string& imageName) {
  // The picture and its cut grow with the layer to the screen's edges.
  return ColorNode(ui::Color::clear())
      .maxWidth()
      .frame(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1e300)
      .overlay(picture(imageName + "_bg")
                   .aspectRatio(std::nullopt, true)
                   .overlay(ColorNode(ui::Color::black().opacity(0.3)))
                   .blur(40))
      .clipped()
      .ignoresSafeArea();
}

}  // namespace zorb::companions
