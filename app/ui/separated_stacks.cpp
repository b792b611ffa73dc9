/*
 * Walks the children once, moving each into a new list with a separator after all but the last,
 * then stacks that list with zero spacing so that the separators alone make the gaps. No children
 * give an empty stack, and a single child gets no separator.
 */
#include "app/ui/separated_stacks.h"

namespace zorb::appui {

ui::Node DividedVStack(const DividedVStackLayout& layout, std::vector<ui::Node> children) {
  std::vector<ui::Node> rows;
  for (std::size_t i = 0; i < children.size(); ++i) {
    rows.push_back(std::move(children[i]));
    if (i + 1 == children.size()) break;
    rows.push_back(ui::nodes::Divider()
                       .opacity(layout.dividerOpacity)
                       .padding(ui::Edge::leading, layout.leadingMargin)
                       .padding(ui::Edge::trailing, layout.trailingMargin));
  }
  return ui::nodes::VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(rows));
}

ui::Node BulletedHStack(const BulletedHStackLayout& layout, std::vector<ui::Node> children) {
  std::vector<ui::Node> items;
  for (std::size_t i = 0; i < children.size(); ++i) {
    items.push_back(std::move(children[i]));
    if (i + 1 == children.size()) break;
    // The inner frame sizes the bullet and the outer one sets only the width of the gap: spacing
    // 12 and a bullet of 3 leave 4.5 on either side.
    items.push_back(ui::nodes::Circle()
                        .fill(layout.bulletColor)
                        .frame(layout.bulletLength, layout.bulletLength)
                        .frame(layout.spacing, std::nullopt));
  }
  return ui::nodes::HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0}, std::move(items));
}

}  // namespace zorb::appui
