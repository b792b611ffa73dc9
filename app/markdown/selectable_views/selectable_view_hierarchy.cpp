/*
 * Turns a merged hierarchy into displayable nodes: a lone text becomes a single text view,
 * anything else a vertical stack. Open text passes through finishedText, which supplies missing
 * attributes and cuts trailing line feeds, before it is wrapped with a fresh UUID.
 */
#include "app/markdown/selectable_views/selectable_view_hierarchy.h"

#include "app/markdown/selectable_views/view_content_consolidated_text.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

using namespace ui::nodes;

ui::AttributedString HierarchyTextViews::finishedText(const ui::AttributedString& text) {
  ui::AttributedString s = text;
  ui::ParagraphStyle paragraph;
  paragraph.paragraphSpacing = 12;
  paragraph.lineSpacing = 2;
  s.fillAttributes(ui::TextAttributes{.font = ui::Font::preferred(ui::TextStyle::body),
                                      .foregroundColor = ui::Color::system(ui::SystemColor::label),
                                      .paragraphStyle = paragraph},
                   {0, s.length()});
  const std::u16string& u = s.utf16();
  // For "a\r\n\n", end goes from 4 to 3 and stops there, leaving "a\r\n"; a text of line feeds
  // alone shrinks to nothing.
  std::size_t end = u.size();
  // A line feed after a carriage return is one line break with it, which
  // stays.
  while (end > 0 && u[end - 1] == u'\n' && !(end > 1 && u[end - 2] == u'\r')) --end;
  if (end < u.size()) s.deleteCharacters({end, u.size() - end});
  return s;
}

ui::Node HierarchyTextViews::makeTextView(const ui::AttributedString& text) {
  return ViewContentConsolidatedText(finishedText(text), foundation::Uuid::random().uuidString());
}

ui::Node HierarchyTextViews::padded(ui::Node view, double leading) { return view.padding(ui::Edge::leading, leading); }

ui::Node makeViews(const SelectableViewHierarchy& hierarchy, double spacing) {
  if (const auto* text = hierarchy.textLeaf()) return HierarchyTextViews::makeTextView(*text);
  std::vector<ui::Node> views = hierarchy.finishedViews();
  // Ids come from the position, so a view keeps its id when a later render only appends views
  // after it.
  for (std::size_t i = 0; i < views.size(); ++i) views[i] = views[i].id(std::to_string(i));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = spacing}, std::move(views));
}

}  // namespace zorb::markdown
