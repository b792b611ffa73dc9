#include "platform/ui/declarative/color_scheme_override.h"

#include <memory>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

ColorSchemeHostingView::ColorSchemeHostingView() {
  respectsSafeArea = false;
  inheritsEnvironment = true;
}

void ColorSchemeHostingView::setColorScheme(std::optional<UserInterfaceStyle> scheme) {
  if (overrideUserInterfaceStyle() == scheme) return;
  setOverrideUserInterfaceStyle(scheme);  // tells the content of the new look
  setNeedsLayout();
}

namespace nodes {

namespace {

// Hands the host its scheme and content. The same content node again is
// left as it is: evaluating it anew would make the same views, and the
// host would ask for a layout pass (and its container for new
// measurements) on every evaluation of the tree around it.
void updateHost(View& v, std::optional<UserInterfaceStyle> scheme, const Node& content) {
  auto& host = static_cast<ColorSchemeHostingView&>(v);
  host.setColorScheme(scheme);
  if (host.root().shared() != content.shared()) host.setRoot(content);
}

}  // namespace

Node ColorSchemeOverride(std::optional<UserInterfaceStyle> scheme, Node content) {
  return Hosted([] { return std::make_shared<ColorSchemeHostingView>(); },
                [scheme, content = std::move(content)](View& v) { updateHost(v, scheme, content); },
                // The offered space along each axis given; the content's
                // own length along an axis not given. Measuring evaluates
                // the content (its state set up before it is first drawn);
                // the answer lasts while the host asks for no layout (its
                // content, scheme and state unchanged).
                [](const ProposedSize& proposal, View& v) -> std::optional<Size> {
                  const Size fit = static_cast<ColorSchemeHostingView&>(v).sizeThatFits(
                      {proposal.width.value_or(0), proposal.height.value_or(0)});
                  return Size{proposal.width.value_or(fit.width), proposal.height.value_or(fit.height)};
                });
}

Node ColorSchemeOverrideSizedToContent(std::optional<UserInterfaceStyle> scheme, Node content) {
  return Hosted(
      [] {
        auto host = std::make_shared<ColorSchemeHostingView>();
        host->sizedByEnclosingHost = true;
        return host;
      },
      [scheme, content = std::move(content)](View& v) { updateHost(v, scheme, content); },
      [](const ProposedSize& proposal, View& v) -> std::optional<Size> {
        constexpr double kUnbounded = 1e300;
        return static_cast<ColorSchemeHostingView&>(v).sizeThatFits(
            {proposal.width.value_or(kUnbounded), proposal.height.value_or(kUnbounded)});
      });
}

}  // namespace nodes
}  // namespace zorb::ui
