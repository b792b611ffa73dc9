#include "platform/ui/declarative/wheel_picker.h"

#include <algorithm>
#include <cmath>

namespace zorb::ui::nodes {

int turnedWheelSelection(int selection, int rows, int count) {
  if (count <= 0) return 0;
  return std::clamp(std::clamp(selection, 0, count - 1) + rows, 0, count - 1);
}

Node WheelPicker(std::string label, Binding<int> selection, std::vector<std::string> rows, WheelPickerOptions options) {
  const int count = static_cast<int>(rows.size());
  const int selected = count == 0 ? 0 : std::clamp(selection.get(), 0, count - 1);
  std::vector<Node> shown;
  for (int offset = -options.visibleNeighbours; offset <= options.visibleNeighbours; ++offset) {
    const int index = selected + offset;
    Node row = index >= 0 && index < count
                   ? Text(rows[static_cast<std::size_t>(index)])
                         .opacity(offset == 0 ? 1.0 : 1.0 - 0.3 * std::abs(offset))
                         .frame(std::nullopt, options.rowHeight)
                         .maxWidth()
                         .contentShape(ShapeSpec{})
                         .onTapGesture([selection, index] { selection.set(index); })
                         .accessibilityIdentifier(offset == 0 ? "wheel.selected" : "wheel.row")
                   : Spacer().frame(std::nullopt, options.rowHeight);
    shown.push_back(row);
  }
  const double height = options.rowHeight;
  return VStack({.spacing = 0}, std::move(shown))
      .background(RoundedRectangle(8, true).fill(Color::system(SystemColor::label).opacity(0.06)).frame(std::nullopt, height))
      .frame(std::nullopt, height * (2 * options.visibleNeighbours + 1))
      .clipped()
      .contentShape(ShapeSpec{})
      .gesture(Gesture::drag(4, {}, [selection, count, height](const DragValue& drag) {
        const int turned = static_cast<int>(std::lround(-drag.translation.y / height));
        selection.set(turnedWheelSelection(selection.get(), turned, count));
      }))
      .accessibilityLabel(label)
      .accessibilityIdentifier("wheel");
}

}  // namespace zorb::ui::nodes
