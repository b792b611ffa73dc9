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

ui::Node prompt(const std::string& title, const std::string& detail) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::headline)),
                 Text(detail).font(ui::Font::preferred(ui::TextStyle::footnote)).foregroundColor(secondary())})
      .padding(12)
      .maxWidth(1e300, ui::Alignment::leading())
      .background(RoundedRectangle(16, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
}

}  // namespace

ui::Node ActionIconView(bool isLoading, std::string image, std::function<void()> action, double size) {
  return appui::ButtonView(std::move(action), [image, size, isLoading](bool pressed) {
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

ui::Node EmailVerificationView() {
  return prompt("Email verification required", "Confirm your e-mail address to continue.").padding(ui::Edge::horizontal, 16);
}

ui::Node RateLimitView(const models::Message&) {
  return prompt("Message limit reached", "Upgrade or wait a little before asking again.").padding(ui::Edge::horizontal, 16);
}

ui::Node FileSizeLimitErrorView(const models::Message&) {
  return prompt("File too large", "Attach a smaller file and try again.");
}

ui::Node RetryOnErrorView(const models::Message&, std::function<void()> retry) {
  return HStack({Text("Something went wrong.").foregroundColor(secondary()), Spacer(),
                 Button("Retry", std::move(retry))})
      .padding(12)
      .background(RoundedRectangle(16, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
}

ui::Node BigRetryButton(const models::Message&, double horizontalSpacing, double verticalPadding,
                        double horizontalPadding, std::function<void()> retry) {
  return appui::ButtonView(std::move(retry), [=](bool pressed) {
    return appui::pressedEffect(
        HStack({.spacing = horizontalSpacing},
               {ImageNode(ui::Image::systemNamed("arrow.clockwise", 15)), Text("Retry")})
            .padding(ui::Edge::vertical, verticalPadding)
            .padding(ui::Edge::horizontal, horizontalPadding)
            .background(Capsule().fill(ui::Color::system(ui::SystemColor::secondarySystemBackground))),
        pressed);
  });
}

ui::Node LoadingDots(const models::Message&, bool showStillLoading, double verticalSpacing) {
  std::vector<ui::Node> dots;
  for (int i = 0; i < 3; ++i) dots.push_back(Circle().fill(secondary()).frame(8, 8));
  std::vector<ui::Node> rows{HStack({.spacing = 6}, std::move(dots))};
  if (showStillLoading) rows.push_back(Text("Still loading...").foregroundColor(secondary()));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = verticalSpacing}, std::move(rows));
}

ui::Node SourcesView(const std::vector<models::WebSearchResult>& webResults, const std::vector<models::Post>& posts,
                     double horizontalPadding) {
  const auto count = webResults.size() + posts.size();
  return Text(std::to_string(count) + (count == 1 ? " source" : " sources"))
      .font(ui::Font::preferred(ui::TextStyle::footnote))
      .padding(ui::Edge::horizontal, 10)
      .padding(ui::Edge::vertical, 6)
      .background(Capsule().fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)))
      .padding(ui::Edge::horizontal, horizontalPadding);
}

ui::Node UnifiedReasoningView(const models::Message&, bool isFinished) {
  return Text(isFinished ? "Thought" : "Thinking").foregroundColor(secondary()).padding(ui::Edge::horizontal, 16);
}

ui::Node ReasoningView(bool finishedThinking, const std::string&) {
  return Text(finishedThinking ? "Thought" : "Thinking").foregroundColor(secondary()).padding(ui::Edge::horizontal, 16);
}

ui::Node KaraokeView(const models::Message& message) { return Text(message.message); }

ui::Node TextViewWrapper(const std::string& displayedText, double verticalMargin) {
  return Text(displayedText)
      .padding(ui::Edge::horizontal, 16)
      .padding(ui::Edge::vertical, verticalMargin)
      .maxWidth(1e300, ui::Alignment::leading());
}

ui::Node ThinkingPreviewView(bool, bool isExpanded, const std::string& header, const std::string& preview,
                             std::function<void()> action, ui::Node description,
                             std::function<ui::Node()> expandedContent) {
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
    rows.push_back(expandedContent());
  } else if (!preview.empty()) {
    rows.push_back(Text(preview).lineLimit(2).font(ui::Font::preferred(ui::TextStyle::footnote)).opacity(0.5));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(rows))
      .padding(14)
      .background(RoundedRectangle(18, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)));
}

ui::Node ImageStreamingView(const StreamingImage& streamingImage, double) {
  if (streamingImage.image) return ImageNode(*streamingImage.image).resizable();
  if (streamingImage.error) {
    return ZStack({ColorNode(ui::Color::system(ui::SystemColor::secondarySystemBackground)),
                   Text(*streamingImage.error).font(ui::Font::preferred(ui::TextStyle::footnote)).opacity(0.5)});
  }
  return ColorNode(ui::Color::system(ui::SystemColor::secondarySystemBackground));
}

ui::Node MessageSiblingSwitcher(const std::vector<std::string>& levelMessageIDs, const std::string& messageID,
                                double spacing, double innerSpacing) {
  const auto it = std::find(levelMessageIDs.begin(), levelMessageIDs.end(), messageID);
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

#include "platform/markdown/markup.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {

void copyReplyToPasteboard(ui::Pasteboard& pasteboard, const std::string& markdown) {
  ui::Pasteboard::Item item;
  item[kPlainTextType] = zorb::markup::parseDocument(markdown).format();
  item[kHTMLType] = "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>" +
                    zorb::markup::renderHTML(markdown) + "</body></html>";
  pasteboard.setItems({std::move(item)});
}

}  // namespace zorb::conversation::reply
