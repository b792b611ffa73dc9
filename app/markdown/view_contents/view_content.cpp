#include "app/markdown/view_contents/view_content.h"

#include "app/markdown/markdown_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::markdown {

using namespace ui::nodes;

std::string_view ViewContent::rawValue(ContentType type) { return type == ContentType::text ? "text" : "view"; }

std::optional<ViewContent::ContentType> ViewContent::contentType(std::string_view raw) {
  if (raw == "text") return ContentType::text;
  if (raw == "view") return ContentType::view;
  return std::nullopt;
}

ViewContent ViewContent::concatenating(const std::vector<ui::AttributedString>& texts) {
  ui::AttributedStringBuilder joined;
  for (const ui::AttributedString& text : texts) joined.append(text);
  return ofText(std::move(joined).build());
}

ViewContent ViewContent::ofText(ui::AttributedString text) {
  ViewContent content;
  content.text = std::move(text);
  content.view = EmptyNode();
  return content;
}

ViewContent ViewContent::ofView(ui::Node view) {
  ViewContent content;
  content.view = std::move(view);
  content.type = ContentType::view;
  return content;
}

ui::Node rowPresentation(const ViewContent& content) {
  if (content.type == ViewContent::ContentType::text) return Text(content.text).fixedSize(false, true);
  return content.view;
}

ViewContent consolidateViewContents(std::vector<ViewContent> contents, bool isTopLevel) {
  std::vector<ViewContent> result;
  std::vector<ui::AttributedString> pending;
  auto flush = [&] {
    if (pending.empty()) return;
    result.push_back(ViewContent::concatenating(pending));
    pending.clear();
  };
  for (ViewContent& content : contents) {
    if (content.type == ViewContent::ContentType::text) {
      pending.push_back(std::move(content.text));
    } else {
      flush();
      result.push_back(ViewContent::ofView(std::move(content.view)));
    }
  }
  flush();

  if (!isTopLevel && result.size() == 1 && result.front().type == ViewContent::ContentType::text) {
    return ViewContent::ofView(OldViewContentConsolidatedText(std::move(result.front().text)));
  }
  std::vector<ui::Node> rows;
  rows.reserve(result.size());
  for (size_t i = 0; i < result.size(); ++i) rows.push_back(rowPresentation(result[i]).id(std::to_string(i)));
  return ViewContent::ofView(
      VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = ViewContent::kSpacing}, std::move(rows)));
}

ui::Node OldViewContentConsolidatedText(ui::AttributedString stringText) {
  return Component([stringText = std::move(stringText)](ui::BuildContext& ctx) {
    bool animated = ctx.environment(markdownOptionsKey()).animateTextStreaming;
    return Text(stringText)
        .fixedSize(false, true)
        .animation(animated ? std::optional(ui::Animation::linear(0.25)) : std::nullopt);
  });
}

}  // namespace zorb::markdown
