/*
 * Draws the notice as a row of optional symbol, title and close button, with the frame wrapped
 * around it. The title string passes through a small link parser before it becomes text. The close
 * button only flips a view state; the rebuild that follows yields an empty node, and the frame's
 * transition animates the strip away. Paddings and spacing are scaled to the text size before they
 * reach the frame, while the corner radius is passed on unscaled.
 */
#include "app/ui/banners/traffic_banner_view.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

ui::ShapeSpec roundedRect(double cornerRadius) {
  ui::ShapeSpec s;
  s.kind = ui::ShapeKind::roundedRectangle;
  s.cornerRadius = cornerRadius;
  s.continuous = true;
  return s;
}

ui::AnyTransition bannerTransition() {
  return ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.95));
}

}  // namespace

// Scans once from left to right, gathering ordinary characters in `plain` and flushing them before
// each link so that runs stay in order. For "See [docs](u) now", `i` is 4 at the bracket, `close`
// is 9 and `end` is 12: the runs are "See ", "docs" linked to "u", and " now" from index 13.
ui::AttributedString bannerTitleText(const std::string& title) {
  ui::AttributedString out;
  std::size_t i = 0;
  std::string plain;
  auto flushPlain = [&] {
    if (!plain.empty()) out.append(ui::AttributedString(plain));
    plain.clear();
  };
  while (i < title.size()) {
    if (title[i] == '[') {
      const std::size_t close = title.find(']', i + 1);
      // The bound check comes first because ']' may be the last character.
      if (close != std::string::npos && close + 1 < title.size() && title[close + 1] == '(') {
        const std::size_t end = title.find(')', close + 2);
        // An empty address, as in "[a]()", does not count as a link and stays as written.
        if (end != std::string::npos && end > close + 2) {
          flushPlain();
          ui::TextAttributes link;
          link.link = title.substr(close + 2, end - close - 2);
          out.append(ui::AttributedString(title.substr(i + 1, close - i - 1), link));
          i = end + 1;
          continue;
        }
      }
    }
    // After a failed match only the '[' is copied, so a later link is still found: in "[x] [y](u)"
    // the first bracket stays text and "y" becomes a link.
    plain.push_back(title[i]);
    ++i;
  }
  flushPlain();
  return out;
}

ui::Node bannerFrame(ui::Node items, double horizontalPadding, double verticalPadding, double cornerRadius) {
  // One shape serves both the clip and the outline, so their corners coincide.
  const ui::ShapeSpec shape = roundedRect(cornerRadius);
  ui::Animation spring = ui::Animation::spring(0.3, 1);
  // Padding comes before the background so that the backdrop covers it too. The clip applies to
  // the backdrop alone, not to the items.
  return items.padding(ui::Edge::horizontal, horizontalPadding)
      .padding(ui::Edge::vertical, verticalPadding)
      .background(appui::BackgroundHighlightView(0.5, 0.1)
                      .overlay(ColorNode(ui::Color::system(ui::SystemColor::label).opacity(0.03)))
                      .clipShape(shape)
                      .overlay(appui::StrokeBorder::standard(shape)))
      .transition(bannerTransition())
      .animation(spring);
}

ui::Node TrafficBannerView(models::TrafficBanner banner, TrafficBannerOptions options) {
  return Component([banner = std::move(banner), options](ui::BuildContext& ctx) {
    auto shown = ctx.state<bool>(options.shown);
    if (!shown.get()) return EmptyNode();
    const double spacing = appui::scaledMetric(ctx, options.horizontalSpacing);
    const double hPadding = appui::scaledMetric(ctx, options.horizontalPadding);
    const double vPadding = appui::scaledMetric(ctx, options.verticalPadding);
    std::vector<ui::Node> items;
    if (banner.icon) items.push_back(ImageNode(ui::Image::systemNamed(*banner.icon)));
    // The huge maximum width lets the title take the spare room, which pushes the close button to
    // the trailing edge.
    items.push_back(Text(bannerTitleText(banner.title))
                        .font(ui::Font::preferred(ui::TextStyle::callout))
                        .tint(appui::ColorPalette::linkBlue())
                        .maxWidth(1e300, ui::Alignment::leading())
                        .accessibilityIdentifier("trafficBanner.title"));
    items.push_back(Button(ImageNode(ui::Image::systemNamed("xmark")),
                           [shown] {
                             // The state changes inside an animation so that the removal runs the
                             // frame's transition instead of a sudden cut.
                             ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(false); });
                           })
                        .buttonStyle(appui::PlainButtonStyle())
                        .accessibilityIdentifier("trafficBanner.close"));
    return bannerFrame(HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, std::move(items)),
                       hPadding, vPadding, options.cornerRadius)
        .accessibilityIdentifier("trafficBanner");
  });
}

}  // namespace zorb::appui
