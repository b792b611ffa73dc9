// ColorSchemeOverride: content drawn in a chosen appearance (light or dark)
// whatever the surroundings use; nothing keeps the surroundings' own. The
// content lives in a host of its own inside this node, takes the space the
// node is offered, and keeps its state across changes of the scheme. Only
// the scheme changes: the content sees the environment of the node's place
// (its fonts, colours and values) and the safe area around it.
//
// Node; built on the main loop.
//
//   Node background = ColorSchemeOverride(forceDark ? std::optional(UserInterfaceStyle::dark) : std::nullopt,
//                                         ColorNode(Color::system(SystemColor::systemBackground)));
#pragma once

#include <optional>

#include "platform/ui/core/trait_collection.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {

// The host of an overridden subtree; it fills what it is offered.
class ColorSchemeHostingView : public HostingView {
 public:
  ColorSchemeHostingView();
  std::string className() const override { return "ColorSchemeHostingView"; }
  void setColorScheme(std::optional<UserInterfaceStyle> scheme);
  Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
};

namespace nodes {

Node ColorSchemeOverride(std::optional<UserInterfaceStyle> scheme, Node content);
// The same, as large as `content` asks to be for the space offered rather
// than all of that space.
Node ColorSchemeOverrideSizedToContent(std::optional<UserInterfaceStyle> scheme, Node content);

}  // namespace nodes
}  // namespace zorb::ui
