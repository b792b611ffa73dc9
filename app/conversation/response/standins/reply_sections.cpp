/*
 * Small stateless pieces of a reply: icon buttons, the thinking labels and the position among
 * sibling messages. Each function builds its node from its arguments alone, so whatever can
 * change, such as loading, expansion or the current message id, is held by the caller, who builds
 * the node again with new values. Taps are passed straight to the caller's action.
 */
#include "app/conversation/response/standins/reply_sections.h"

#include <algorithm>

#include "app/ui/button_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

ui::Color secondary() { return ui::Color::system(ui::SystemColor::secondaryLabel); }

}  // namespace

ui::Node ActionIconView(bool isLoading, std::string image, std::function<void()> action, double size) {
  return appui::ButtonView(std::move(action), [image, size, isLoading](bool pressed) {
    // While loading, the symbol turns transparent instead of being left out, so the button keeps
    // its frame and the row around it does not shift. The symbol is drawn at 0.6 of the frame: a
    // size of 30 gives an 18 point symbol.
    return appui::pressedEffect(ImageNode(ui::Image::systemNamed(image, size * 0.6))
                                    .frame(size, size)
                                    .opacity(isLoading ? 0 : 1)
                                    .contentShape({}),
                                pressed);
  });
}

ui::Node ActionIcon(std::string image, double size) {
  return ImageNode(ui::Image::systemNamed(std::move(image), size * 0.6)).frame(size, size);
}

// The wording depends on the flag alone; the string argument is accepted but not used.
ui::Node ReasoningView(bool finishedThinking, const std::string&) {
  return Text(finishedThinking ? "Thought" : "Thinking").foregroundColor(secondary()).padding(ui::Edge::horizontal, 16);
}

ui::Node ThinkingPreviewView(bool, bool isExpanded, const std::string& header, const std::string& preview,
                             std::function<void()> action, ui::Node description,
                             std::function<ui::Node()> expandedContent) {
  // The header button and the description are present in both states. Only the chevron and the
  // optional third row depend on isExpanded, and action is expected to make the caller change that
  // flag.
  std::vector<ui::Node> rows{
      appui::ButtonView(std::move(action),
                        [header, isExpanded](bool) {
                          return HStack({Text(header).fontWeight(ui::FontWeight::semibold).foregroundColor(
                                             ui::Color::system(ui::SystemColor::label)),
                                         Spacer(),
                                         ImageNode(ui::Image::systemNamed(isExpanded ? "chevron.up" : "chevron.down", 13))})
                              .contentShape(ui::ShapeSpec{});
                        }),
      std::move(description)};
  if (isExpanded) {
    // Called only when expanded, so the hidden content is not built while collapsed. The function
    // must be set whenever isExpanded is true, because calling an empty std::function throws. The
    // preview gives way to the full content, and an empty preview adds no row, which avoids a
    // stray gap of spacing.
    rows.push_back(expandedContent());
  } else if (!preview.empty()) {
    rows.push_back(Text(preview).lineLimit(2).font(ui::Font::preferred(ui::TextStyle::footnote)).opacity(0.5));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(rows))
      .padding(14)
      .background(RoundedRectangle(18, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
}

ui::Node MessageSiblingSwitcher(const std::vector<std::string>& levelMessageIDs, const std::string& messageID,
                                double spacing, double innerSpacing) {
  const auto it = std::find(levelMessageIDs.begin(), levelMessageIDs.end(), messageID);
  // Zero-based here and shown plus one: the second of three ids gives index 1 and reads 2 / 3. An
  // id that is not in the list falls back to index 0 and so reads as the first.
  const auto index = it == levelMessageIDs.end() ? 0 : static_cast<std::size_t>(it - levelMessageIDs.begin());
  return HStack({.spacing = spacing},
                {ImageNode(ui::Image::systemNamed("chevron.left", 13)),
                 HStack({.spacing = innerSpacing},
                        {Text(std::to_string(index + 1)), Text("/"), Text(std::to_string(levelMessageIDs.size()))})
                     .font(ui::Font::preferred(ui::TextStyle::footnote)),
                 ImageNode(ui::Image::systemNamed("chevron.right", 13))})
      .accessibilityIdentifier("MessageSiblingSwitcher");
}

}  // namespace zorb::conversation::reply

