/*
 * Turns a card value into a header row, with picture and text lines, above a body text. The
 * component's closure owns the card and does its work when built with a context, since both the
 * scaled lengths and the image pipeline are read from that context. The body passes through the
 * entity decoder on its way to the text node.
 */
#include "app/ui/kit/text_card_content.h"

#include <utility>

#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;
using ui::Node;

namespace {

using ui::hierarchical::primary;

// Shared by the states without a picture: no usable source, still loading, and, under a symbol,
// failed.
Node placeholder() { return Rectangle().fill(primary().withAlphaComponent(0.03)); }

// Takes a side that is already scaled. The frame, circle and identifier are applied after the
// content is chosen, so each state takes the same space and the header doesn't shift when the
// image arrives.
Node picture(const std::string& address, double side) {
  return Component([address, side](ui::BuildContext& ctx) -> Node {
    auto url = foundation::Url::parse(address);
    appui::ImagePipeline pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
    Node content = placeholder();
    // Both are needed before a load is tried; otherwise the placeholder set above stays.
    if (url.ok() && pipeline) {
      content = appui::LazyImage({.url = *url}, std::move(pipeline), [](const appui::LazyImageState& s) {
        if (s.image) return ImageNode(*s.image).resizable().aspectRatio(std::nullopt, true);
        // Reached only without an image, so an image wins over an error; with neither, the load
        // has not finished.
        if (s.error) {
          return ZStack({placeholder(),
                         ImageNode(ui::Image::systemNamed("link", ui::Font::preferred(ui::TextStyle::caption2).pointSize()))
                             .foregroundColor(primary())
                             .opacity(0.5)
                             .accessibilityIdentifier("textCard.failed")});
        }
        return placeholder();
      });
    }
    return content.frame(side, side).clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::circle}).accessibilityIdentifier(
        "textCard.picture");
  });
}

}  // namespace

std::string decodeEntities(std::string_view text) {
  // The order matters, because each pass reads the result of the one before. With the ampersand
  // first, "&amp;lt;" would become "&lt;" and then "<".
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out(text);
  for (const auto& [entity, replacement] : kEntities) {
    std::string next;
    next.reserve(out.size());
    std::size_t from = 0;
    // The search resumes after the matched entity in the input, so a replacement is not scanned
    // again in its own pass. For "a&lt;b" the match is at 1: "a" and "<" are appended, and the
    // search goes on from 5.
    for (std::size_t at; (at = out.find(entity, from)) != std::string::npos; from = at + entity.size()) {
      next.append(out, from, at - from).append(replacement);
    }
    // Copies the tail after the last match, or the whole string when the entity does not occur.
    next.append(out, from, std::string::npos);
    out = std::move(next);
  }
  return out;
}

ui::Node TextCardContent(TextCard card) {
  return Component([card = std::move(card)](ui::BuildContext& ctx) {
    const double side = appui::scaledMetric(ctx, card.imageLength);
    // The spacer takes the free width, pushing the optional recent text to the far end of the
    // line.
    std::vector<Node> titleLine{Text(card.title).fontWeight(ui::FontWeight::semibold).lineLimit(1), Spacer()};
    if (card.recentString) {
      titleLine.push_back(Text(*card.recentString).lineLimit(1).opacity(0.5).accessibilityIdentifier("textCard.recent"));
    }
    // The huge maximum width lets the column fill what the picture leaves, with its texts at the
    // leading edge. The font set here serves the title, recent text and description together.
    Node texts = VStack({.alignment = ui::HorizontalAlignment::leading,
                         .spacing = appui::scaledMetric(ctx, card.headerVerticalSpacing)},
                        {HStack({.alignment = ui::VerticalAlignment::center}, std::move(titleLine)),
                         Text(card.description).lineLimit(1).opacity(0.5)})
                     .font(ui::Font::preferred(ui::TextStyle::footnote))
                     .maxWidth(1e300, ui::Alignment::leading());
    Node header = HStack({.alignment = ui::VerticalAlignment::center,
                          .spacing = appui::scaledMetric(ctx, card.headerHorizontalSpacing)},
                         {picture(card.imageURL, side), texts});
    // Only the content is decoded; title, description and recent text are passed on as given.
    Node body = Text(decodeEntities(card.content))
                    .font(ui::Font::preferred(ui::TextStyle::body))
                    .lineLimit(card.contentLineLimit)
                    .multilineTextAlignment(ui::TextAlignment::natural)
                    .accessibilityIdentifier("textCard.content");
    return VStack({.alignment = ui::HorizontalAlignment::leading,
                   .spacing = appui::scaledMetric(ctx, card.verticalSpacing)},
                  {header, body});
  });
}

}  // namespace zorb::appui
