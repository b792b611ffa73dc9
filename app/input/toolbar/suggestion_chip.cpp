/*
 * Wraps a label in a pressable capsule whose paddings follow the reader's text size. The sizes are
 * worked out inside the component from its build context, and the button then calls the label
 * builder with its pressed state.
 */
#include "app/input/toolbar/suggestion_chip.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

ui::Node SuggestionChip(ui::Node label, std::function<void()> action, double verticalPadding,
                        double horizontalPadding, std::string accessibilityLabel) {
  return Component([label, action = std::move(action), verticalPadding, horizontalPadding,
                    accessibilityLabel = std::move(accessibilityLabel)](ui::BuildContext& ctx) {
    // Body text at the current size over its default size: 1 at the default setting. If body is 23
    // points against a default of 17, a padding of 7 becomes about 9.5.
    const double scale = ui::pointSize(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory) /
                         ui::defaultPointSize(ui::TextStyle::body);
    const double vertical = verticalPadding * scale;
    const double horizontal = horizontalPadding * scale;
    const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
    return appui::ButtonView(
               action,
               [label, vertical, horizontal, capsule](bool pressed) {
                 // The order matters: padding comes before the fill so the fill covers it, and the
                 // outline follows the clip so the capsule does not cut it.
                 return label.padding(ui::Edge::vertical, vertical)
                     .padding(ui::Edge::horizontal, horizontal)
                     .background(appui::BackgroundHighlightView(0.5, 0.1))
                     .clipShape(capsule)
                     .overlay(appui::StrokeBorder::standard(capsule).allowsHitTesting(false))
                     .scaleEffect(pressed ? 0.95 : 1);
               },
               {.actionHapticFeedbackStyle = appui::ImpactStyle::medium,
                .actionHapticFeedbackKeyPath = std::string("hapticFeedbackGeneral"),
                .downDuration = 0.1,
                .upDuration = 0.5})
        .accessibilityLabel(accessibilityLabel);
  });
}

}  // namespace zorb::input
