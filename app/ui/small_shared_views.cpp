/*
 * Builds small shared views from their parameters and the environment. Views whose lengths follow
 * the text size are components, because scaling needs the build context; they scale first and
 * capture the results in the builders that run later. The tappable ones go through ButtonView,
 * which hands its label builder a pressed flag that dims and shrinks the label.
 */
#include "app/ui/small_shared_views.h"

#include "app/ui/app_environment.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

// Reads the pipeline and the log from the environment, then maps the load state to one of three
// nodes, an image taking precedence over an error. The distinct ids make these separate views, so
// a change of state swaps one for another and the opacity transition can run.
ui::Node LazyImageView(AuthenticatedRequest imageRequest, ui::ContentMode contentMode) {
  return Component([imageRequest, contentMode](ui::BuildContext& ctx) {
    auto pipeline = ctx.environment(AppEnvironment::imagePipeline());
    auto log = ctx.environment(AppEnvironment::log());
    return LazyImage(imageRequest, pipeline, [contentMode, log](const LazyImageState& state) -> ui::Node {
      const ui::Animation spring = ui::Animation::spring(0.5, 1.0);
      ui::Node shown;
      if (state.image) {
        shown = ImageNode(*state.image)
                    .resizable()
                    .aspectRatio(std::nullopt, contentMode == ui::ContentMode::scaleAspectFill)
                    .id("loaded");
      } else if (state.error) {
        std::string line = "Error loading LazyImageView: " + state.error->describe();
        // The line is logged when the failed view appears, not while the node is being built, so
        // building has no side effect.
        shown = ColorNode(ui::Color::clear()).onAppear([log, line] { log(line, telemetry::LogLevel::warning); }).id("failed");
      } else {
        shown = ColorNode(ui::Color::clear()).id("loading");
      }
      return shown.transition(ui::TransitionKind::opacity).animation(spring);
    });
  });
}

// The divider sits flush under the blur because the spacing is zero. The animation is tied to
// showsDivider, so the divider fades in and out while a change of colour alone does not start it.
ui::Node MaterialHeaderView(ui::Color color, bool showsDivider) {
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0},
                {CustomBlurEffectViewRepresentable(30, color, 0.6),
                 showsDivider ? Divider().opacity(0.25).transition(ui::TransitionKind::opacity).accessibilityIdentifier("headerDivider")
                              : EmptyNode()})
      .animation(ui::Animation::easeInOut(0.3), showsDivider);
}

ui::Node NoInternetConnectionView(std::function<void()> retry, NoInternetConnectionMetrics metrics) {
  return Component([retry, metrics](ui::BuildContext& ctx) {
    const double spacing = scaledMetric(ctx, metrics.spacing);
    const double vertical = scaledMetric(ctx, metrics.verticalPadding);
    const double horizontal = scaledMetric(ctx, metrics.horizontalPadding);
    return ButtonView(
        [retry] {
          // Calling an empty std::function throws, so a missing retry makes the tap do nothing.
          if (retry) retry();
        },
        [spacing, vertical, horizontal](bool pressed) {
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                        {ImageNode(ui::Image::systemNamed("wifi.exclamationmark")), Text("No internet connection")})
              .font(ui::Font::preferred(ui::TextStyle::callout))
              .padding(ui::Edge::vertical, vertical)
              .padding(ui::Edge::horizontal, horizontal)
              .background(Capsule().fill(ColorPalette::ink().opacity(0.07)))
              .opacity(pressed ? 0.5 : 1)
              .scaleEffect(pressed ? 0.95 : 1);
        });
  });
}

ui::Node RouteButtonView(std::shared_ptr<ui::RoutePickerView> routePickerView) {
  // The closure shares ownership of the picker and returns the same view on each call, so
  // rebuilding the node does not replace it.
  return Hosted([routePickerView] { return routePickerView; });
}

ui::Point sharedTipArrowCenter(ui::Size size, ui::Alignment alignment, double horizontalInset, double verticalInset) {
  // The insets shrink the area on both sides before the alignment picks a point in it. A size of
  // 200 by 50 with insets 20 and 0 gives x from 20 to 180, so bottom trailing lands at 180, 50.
  ui::Rect area{horizontalInset, verticalInset, size.width - 2 * horizontalInset, size.height - 2 * verticalInset};
  return unitPoint(alignment).in(area);
}

// Draws the arrow as a small square turned by 45 degrees in the bubble's own colour. Centred on an
// edge, half of it merges with the bubble and the other half stands out as the point.
ui::Node SharedTipView(SharedTip tip) {
  return Component([tip](ui::BuildContext& ctx) {
    const double spacing = scaledMetric(ctx, tip.horizontalSpacing);
    const double hPad = scaledMetric(ctx, tip.horizontalPadding);
    const double vPad = scaledMetric(ctx, tip.verticalPadding);
    const double arrow = scaledMetric(ctx, tip.arrowLength);
    const double arrowH = scaledMetric(ctx, tip.arrowHorizontalPadding);
    const double arrowV = scaledMetric(ctx, tip.arrowVerticalPadding);
    // The arrow's place depends on the bubble's final size, known only at layout, so a geometry
    // reader computes it there.
    ui::Node arrowLayer = GeometryReader([tip, arrow, arrowH, arrowV](const ui::GeometryProxy& proxy) {
      ui::Point c = sharedTipArrowCenter(proxy.size, tip.arrowAlignment, arrowH, arrowV);
      // The clear colour fills the whole area and top-leading alignment puts the square at its
      // origin, so the offset is measured from that corner. Half the side is subtracted to place
      // the centre: 180 with a side of 12 gives 174.
      return ZStack(ui::Alignment::topLeading(),
                    {ColorNode(ui::Color::clear()),
                     RoundedRectangle(3, true)
                         .fill(tip.backgroundColor)
                         .accessibilityIdentifier("tipArrow")
                         .frame(arrow, arrow)
                         .rotationEffect(3.14159265358979323846 / 4)
                         .offset(c.x - arrow / 2, c.y - arrow / 2)});
    });
    return ButtonView(
        [action = tip.action] {
          if (action) action();
        },
        [tip, spacing, hPad, vPad, arrowLayer](bool pressed) {
          std::vector<ui::Node> row;
          if (tip.image) {
            // Template rendering uses only the image's shape, which lets the icon colour apply.
            row.push_back(ImageNode(ui::Image::named(*tip.image, {17, 17}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                              .foregroundColor(tip.iconColor));
          }
          // The width stays flexible while the height is fixed to what the text needs, so a long
          // title wraps rather than being cut short.
          row.push_back(Text(tip.title).foregroundColor(tip.foregroundColor).fixedSize(false, true));
          // Padding comes before the background so that the bubble covers it. The arrow is laid
          // over the bubble after the rounded clip, which would otherwise cut off the part that
          // sticks out.
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(row))
              .padding(ui::Edge::horizontal, hPad)
              .padding(ui::Edge::vertical, vPad)
              .background(ColorNode(tip.backgroundColor)
                              .clipShape({ui::ShapeKind::roundedRectangle, 16, true})
                              .overlay(arrowLayer)
                              .accessibilityIdentifier("tipBubble"))
              .opacity(pressed ? 0.5 : 1)
              .scaleEffect(pressed ? 0.98 : 1);
        });
  });
}

}  // namespace zorb::appui
