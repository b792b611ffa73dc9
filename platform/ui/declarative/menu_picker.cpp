/*
 * Builds the picker as a component whose open state lives in the build context while the chosen
 * index lives in the caller's binding. On a build it reads both, makes one button per row, then
 * the title button, and hands the finished rows to a popover bound to the open state. A row's tap
 * writes the binding and closes the popover.
 */
#include "platform/ui/declarative/menu_picker.h"

#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui::nodes {

namespace {

// Rows and the button show their label as drawn, dimmed while pressed.
ButtonStyle pressDims() {
  return [](const ButtonStyleConfiguration& c) { return c.label.opacity(c.isPressed ? 0.5 : 1); };
}

}  // namespace

Node MenuPicker(std::string label, Binding<int> selection, std::vector<std::string> rows, MenuPickerOptions options) {
  return Component([label = std::move(label), selection, rows = std::move(rows),
                    options = std::move(options)](BuildContext& ctx) {
    auto open = ctx.state<bool>(false);
    const int selected = selection.get();
    // Casting the size to int keeps the comparison signed. With three rows, -1 and 3 both fail, so
    // neither can index the vector at the title below.
    const bool inRange = selected >= 0 && selected < static_cast<int>(rows.size());
    // Without a row identifier of its own, a row borrows the button's: `speedMenu` and row `1x`
    // give `speedMenu:1x`. Rows with equal titles therefore get equal identifiers.
    const std::string& rowPrefix = options.rowIdentifier.empty() ? options.identifier : options.rowIdentifier;
    std::vector<Node> list;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      list.push_back(Button(HStack({Text(rows[static_cast<std::size_t>(i)]), Spacer(),
                                    i == selected ? ImageNode(Image::systemNamed("checkmark")).accessibilityIdentifier("menuPickerCheck")
                                                  : EmptyNode()})
                                .padding(Edge::horizontal, 16)
                                .padding(Edge::vertical, 8)
                                .contentShape({ShapeKind::rectangle}),
                            [selection, open, i] {
                              selection.set(i);
                              open.set(false);
                            })
                         .buttonStyle(pressDims())
                         .foregroundColor(Color::system(SystemColor::label))
                         .accessibilityIdentifier(rowPrefix + ":" + rows[static_cast<std::size_t>(i)]));
    }
    // An out-of-range selection yields an empty text rather than no node, so the modifiers and the
    // chevron below still have a title to work on.
    Node title = Text(inRange ? rows[static_cast<std::size_t>(selected)] : std::string());
    if (options.font) title = title.font(*options.font);
    if (options.color) title = title.foregroundColor(*options.color);
    if (options.indicator) {
      Node chevron = ImageNode(Image::systemNamed("chevron.up.chevron.down"))
                         .font(Font::preferred(TextStyle::footnote).withWeight(FontWeight::semibold))
                         .accessibilityIdentifier(options.identifier + ".indicator");
      if (options.color) chevron = chevron.foregroundColor(*options.color);
      title = HStack({.alignment = VerticalAlignment::center, .spacing = 4}, {std::move(title), std::move(chevron)});
    }
    // Copied out so that the popover's closure holds just the width and its own copy of the rows,
    // not a reference into the options.
    const double width = options.listWidth;
    return Button(title, [open] { open.set(true); })
        .buttonStyle(pressDims())
        .disabled(!options.enabled)
        .popover(
            open.binding(), [list, width] { return VStack({.spacing = 0}, list).frame(width, std::nullopt); },
            Node::PopoverAdaptation::popover)
        .accessibilityLabel(label)
        .accessibilityIdentifier(options.identifier);
  });
}

}  // namespace zorb::ui::nodes
