#include "app/cards/card_segmented_control.h"

#include <optional>
#include <utility>

#include "app/cards/zorb_card_chrome.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

ui::Color cardAccentColor() { return ui::Color::system(ui::SystemColor::systemBlue); }

ui::Node CardSegmentedControl(ui::Binding<int> selectedIndex, std::vector<std::string> selections,
                              ui::Alignment alignment) {
  return Component([selectedIndex, selections = std::move(selections), alignment](ui::BuildContext& ctx) {
    auto size = ctx.state<std::optional<ui::Size>>(std::nullopt);
    const double spacing = appui::scaledMetric(ctx, kSegmentSpacing);
    const double sidePadding = appui::scaledMetric(ctx, kSegmentSelectedPadding);
    const double verticalPadding = appui::scaledMetric(ctx, kSegmentVerticalPadding);
    const int selected = selectedIndex.get();
    std::vector<ui::Node> segments;
    for (std::size_t i = 0; i < selections.size(); ++i) {
      const bool isSelected = static_cast<int>(i) == selected;
      const int index = static_cast<int>(i);
      auto choose = [selectedIndex, index] {
        ui::withAnimation(ui::Animation::spring(0.3, 1.0), [&] { selectedIndex.set(index); });
      };
      const std::string title = selections[i];
      segments.push_back(appui::ButtonView(choose, [=](bool pressed) {
                           ui::Node label = Text(title)
                                                .fontWeight(ui::FontWeight::medium)
                                                .fixedSize(true, false)
                                                .foregroundColor(isSelected ? ui::Color::white()
                                                                            : ui::Color::system(ui::SystemColor::label)
                                                                                  .withAlphaComponent(0.5))
                                                .padding(ui::Edge::horizontal, isSelected ? sidePadding : 0)
                                                .padding(ui::Edge::vertical, verticalPadding)
                                                .opacity(pressed ? 0.5 : 1)
                                                .scaleEffect(pressed ? 0.95 : 1);
                           if (isSelected) label = label.background(Capsule().fill(cardAccentColor()).id("BackgroundCapsule"));
                           return label;
                         }).id(title));
    }
    ui::Node row = ZorbCardInset(ui::Edge::all, {HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                                                        std::move(segments))});
    std::optional<double> minWidth;
    if (size.get()) minWidth = size.get()->width;
    row = row.frame(minWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, alignment);
    return appui::readContentSize(ScrollView(ui::ScrollAxis::horizontal, row, false), [size](ui::Size s) {
      if (!size.get() || *size.get() != s) size.set(s);
    });
  });
}

}  // namespace zorb::cards
