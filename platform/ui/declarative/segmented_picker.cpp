#include "platform/ui/declarative/segmented_picker.h"

#include "platform/ui/core/system_color.h"

namespace zorb::ui::nodes {

Node SegmentedPicker(Binding<int> selection, std::vector<std::string> titles, SegmentedPickerOptions options) {
  const int selected = selection.get();
  std::vector<Node> segments;
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    const bool on = i == selected;
    Node label = Text(titles[i])
                     .font(Font::preferred(TextStyle::footnote).withWeight(on ? FontWeight::semibold : FontWeight::medium))
                     .foregroundColor(Color::system(SystemColor::label))
                     .lineLimit(1)
                     .maxWidth()
                     .frame(std::nullopt, options.height - 4);
    if (on) {
      label = label.background(
          RoundedRectangle(7, true)
              .fill(Color::dynamic(Color::white(), Color::system(SystemColor::systemGray3)))
              .shadow(Color::gray(0, 0.12), 4, 0, 2));
    }
    segments.push_back(Button(label, [selection, i] { selection.set(i); })
                           .accessibilityIdentifier(options.identifier + ":" + titles[i]));
  }
  return HStack({.spacing = 0}, std::move(segments))
      .padding(2)
      .background(RoundedRectangle(9, true).fill(Color::system(SystemColor::tertiarySystemFill)))
      .accessibilityIdentifier(options.identifier);
}

}  // namespace zorb::ui::nodes
