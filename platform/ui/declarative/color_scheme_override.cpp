#include "platform/ui/declarative/color_scheme_override.h"

#include <memory>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

ColorSchemeHostingView::ColorSchemeHostingView() { respectsSafeArea = false; }

void ColorSchemeHostingView::setColorScheme(std::optional<UserInterfaceStyle> scheme) {
  if (overrideUserInterfaceStyle == scheme) return;
  overrideUserInterfaceStyle = scheme;
  propagateTraitsChange();
  setNeedsLayout();
}

namespace nodes {

Node ColorSchemeOverride(std::optional<UserInterfaceStyle> scheme, Node content) {
  return Hosted([] { return std::make_shared<ColorSchemeHostingView>(); },
                [scheme, content = std::move(content)](View& v) {
                  auto& host = static_cast<ColorSchemeHostingView&>(v);
                  host.setColorScheme(scheme);
                  host.setRoot(content);
                });
}

Node ColorSchemeOverrideSizedToContent(std::optional<UserInterfaceStyle> scheme, Node content) {
  return Hosted([] { return std::make_shared<ColorSchemeHostingView>(); },
                [scheme, content = std::move(content)](View& v) {
                  auto& host = static_cast<ColorSchemeHostingView&>(v);
                  host.setColorScheme(scheme);
                  host.setRoot(content);
                },
                [](const ProposedSize& proposal, View& v) -> std::optional<Size> {
                  constexpr double kUnbounded = 1e300;
                  return static_cast<ColorSchemeHostingView&>(v).sizeThatFits(
                      {proposal.width.value_or(kUnbounded), proposal.height.value_or(kUnbounded)});
                });
}

}  // namespace nodes
}  // namespace zorb::ui
