#include "app/markdown/view_content.h"

#include "app/markdown/markdown_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Node;

std::optional<ViewContent::ContentType> ViewContent::contentType(std::string_view rawValue) {
  if (rawValue == "text") return ContentType::text;
  if (rawValue == "view") return ContentType::view;
  return std::nullopt;
}

ViewContent ViewContent::concatenating(const std::vector<ui::AttributedString>& texts) {
  ui::AttributedString joined;
  for (const auto& text : texts) joined.append(text);
  return ofText(std::move(joined));
}

ViewContent ViewContent::ofText(ui::AttributedString text) {
  return ViewContent{std::move(text), EmptyNode(), ContentType::text, 18};
}

ViewContent ViewContent::ofView(Node view) { return ViewContent{{}, std::move(view), ContentType::view, 18}; }

Node rowPresentation(const ViewContent& content) {
  if (content.type == ViewContent::ContentType::text) return Text(content.text).fixedSize(false, true);
  return content.view;
}

ViewContent consolidateViewContents(const std::vector<ViewContent>& contents, bool isTopLevel) {
  std::vector<ViewContent> result;
  std::vector<ui::AttributedString> pending;
  auto close = [&] {
    if (pending.empty()) return;
    result.push_back(ViewContent::concatenating(pending));
    pending.clear();
  };
  for (const ViewContent& content : contents) {
    if (content.type == ViewContent::ContentType::text) {
      pending.push_back(content.text);
    } else {
      close();
      result.push_back(ViewContent::ofView(content.view));
    }
  }
  close();
  if (!isTopLevel && result.size() == 1 && result.front().type == ViewContent::ContentType::text) {
    return ViewContent::ofView(OldViewContentConsolidatedText(result.front().text));
  }
  std::vector<Node> rows;
  rows.reserve(result.size());
  for (std::size_t i = 0; i < result.size(); ++i) rows.push_back(rowPresentation(result[i]).id(std::to_string(i)));
  return ViewContent::ofView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 18}, std::move(rows)));
}

Node OldViewContentConsolidatedText(ui::AttributedString stringText) {
  return Component([stringText = std::move(stringText)](ui::BuildContext& ctx) {
    const bool animate = ctx.environment(markdownOptionsKey()).animateTextStreaming;
    Node text = Text(stringText).fixedSize(false, true);
    return animate ? text.animation(ui::Animation::linear(0.25)) : text;
  });
}

}  // namespace zorb::markdown
