#include "app/conversation/artifacts/action_buttons.h"

#include "app/conversation/artifacts/view_support.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

Node ActionView(bool isLoading, double size, std::function<void()> action, Node label) {
  return appui::ButtonView(std::move(action), [isLoading, size, label](bool pressed) {
    Node framed = appui::pressedEffect(label.frame(size, size), pressed);
    Node overlaid = framed.opacity(isLoading ? 0 : 1)
                        .overlay(isLoading ? ProgressView().id("spinner") : EmptyNode())
                        .animation(spring(0.3), isLoading);
    return overlaid.contentShape({ui::ShapeKind::rectangle});
  });
}

Node ActionIconView(bool isLoading, std::string image, std::function<void()> action, double size) {
  return Component([isLoading, image, action, size](ui::BuildContext& ctx) {
    const double scaled = appui::scaledMetric(ctx, size);
    return ActionView(isLoading, scaled, action, ImageNode(ui::Image::systemNamed(image)).animation(std::nullopt));
  });
}

Node ActionIcon(std::string image, double size) {
  return Component([image, size](ui::BuildContext& ctx) {
    const double scaled = appui::scaledMetric(ctx, size);
    return ImageNode(ui::Image::systemNamed(image))
        .animation(std::nullopt)
        .frame(scaled, scaled)
        .contentShape({ui::ShapeKind::rectangle});
  });
}

}  // namespace zorb::conversation::artifacts
