/*
 * Builds a wheel from a binding: the bound index, clamped, picks the middle row, and its
 * neighbours are laid out around it at fixed heights. Taps and drags only write an index back
 * through the binding, so no position is kept here. WheelPicker settles how many neighbours to
 * show, from the options or from the measured height, and leaves the rest to wheel().
 */
#include "platform/ui/declarative/wheel_picker.h"

#include <algorithm>
#include <cmath>

namespace zorb::ui::nodes {

int turnedWheelSelection(int selection, int rows, int count) {
  if (count <= 0) return 0;
  // The inner clamp makes turning start from the row actually shown: a stored 9 among 5 rows
  // turned by -1 gives 3, where 9 - 1 clamped once would give 4.
  return std::clamp(std::clamp(selection, 0, count - 1) + rows, 0, count - 1);
}

namespace {

Node wheel(std::string label, Binding<int> selection, const std::vector<std::string>& rows, double rowHeight,
           int neighbours) {
  const int count = static_cast<int>(rows.size());
  const int selected = count == 0 ? 0 : std::clamp(selection.get(), 0, count - 1);
  std::vector<Node> shown;
  for (int offset = -neighbours; offset <= neighbours; ++offset) {
    const int index = selected + offset;
    // The outermost rows at 40 %, whatever the number shown.
    const double opacity = 1.0 - 0.6 * std::abs(offset) / std::max(neighbours, 1);
    // Positions past either end become spacers of the same height, which keeps the selected row
    // under the band even at index 0.
    Node row = index >= 0 && index < count
                   ? Text(rows[static_cast<std::size_t>(index)])
                         .opacity(opacity)
                         .frame(std::nullopt, rowHeight)
                         .maxWidth()
                         .contentShape(ShapeSpec{})
                         .onTapGesture([selection, index] { selection.set(index); })
                         .accessibilityIdentifier(offset == 0 ? "wheel.selected" : "wheel.row")
                   : Spacer().frame(std::nullopt, rowHeight);
    shown.push_back(row);
  }
  return VStack({.spacing = 0}, std::move(shown))
      .background(
          RoundedRectangle(8, true).fill(Color::system(SystemColor::label).opacity(0.06)).frame(std::nullopt, rowHeight))
      .frame(std::nullopt, rowHeight * (2 * neighbours + 1))
      .clipped()
      .contentShape(ShapeSpec{})
      .gesture(Gesture::drag(4, {}, [selection, count, rowHeight](const DragValue& drag) {
        const int turned = static_cast<int>(std::lround(-drag.translation.y / rowHeight));
        selection.set(turnedWheelSelection(selection.get(), turned, count));
      }))
      .accessibilityLabel(label)
      .accessibilityIdentifier("wheel");
}

}  // namespace

Node WheelPicker(std::string label, Binding<int> selection, std::vector<std::string> rows, WheelPickerOptions options) {
  if (!options.fillsHeight) {
    return wheel(std::move(label), std::move(selection), rows, options.rowHeight, options.visibleNeighbours);
  }
  return GeometryReader([label = std::move(label), selection = std::move(selection), rows = std::move(rows),
                         options](const GeometryProxy& proxy) {
    const double fitting = std::isfinite(proxy.size.height) ? proxy.size.height / options.rowHeight : 0;
    // The selected row is taken off before halving: 320 points at 32 a row fit 10, and (10 - 1) /
    // 2 truncates to 4 on each side. An unbounded height counts as 0 and falls back to
    // `visibleNeighbours`.
    const int neighbours = std::max(options.visibleNeighbours, static_cast<int>((fitting - 1) / 2));
    return VStack({Spacer(0), wheel(label, selection, rows, options.rowHeight, neighbours), Spacer(0)});
  });
}

}  // namespace zorb::ui::nodes
