/*
 * Supplies the sports views with colours, environment values, styled answer text and team logos.
 * Colour text is reduced to a 24-bit number first, and both the plain and the accent colour are
 * made from that number. The team table and the clock are looked up in the build context and fall
 * back to the shared table and the system clock. Markdown is parsed into a tree, which a recursive
 * walk flattens into one attributed string, carrying the styles of the enclosing nodes down.
 */
#include "app/cards/kinds/sports/views/sports_card_style.h"

#include <chrono>
#include <utility>

#include "app/cards/card_image_request.h"
#include "app/cards/card_value_formatting.h"
#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "app/ui/view_utilities.h"
#include "platform/markdown/markup.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

std::uint32_t sportsColorValue(std::string_view text) {
  const std::int64_t value = hexColorValue(text);
  // Tested before the mask, since masking a negative number would leave an arbitrary colour: -1
  // would become 0xFFFFFF, white. For larger numbers the mask drops the upper digits, so
  // 0xFF1D428A gives 0x1D428A.
  if (value < 0) return 0;
  return static_cast<std::uint32_t>(value & 0xFFFFFF);
}

SportsColorSet sportsColors(const SportsColors& colors) {
  const std::uint32_t rgb = sportsColorValue(colors.primary);
  return {rgb, ui::Color::fromRGB24(rgb, 1, ui::ColorSpace::displayP3), brightenIfDark(rgb, 0.1)};
}

const ui::EnvironmentKey<const StatsMuseTeamData*>& sportsTeamDataKey() {
  // A function-local static gives every caller the same key object, created on first use.
  static const ui::EnvironmentKey<const StatsMuseTeamData*> key{"sportsTeamData", nullptr};
  return key;
}

const StatsMuseTeamData& sportsTeamData(const ui::BuildContext& ctx) {
  // The environment holds a plain pointer and does not own the table, so whoever sets it must keep
  // the table alive while views use it.
  const StatsMuseTeamData* data = ctx.environment(sportsTeamDataKey());
  return data ? *data : StatsMuseTeamData::shared();
}

const ui::EnvironmentKey<std::function<foundation::Date()>>& sportsNowKey() {
  static const ui::EnvironmentKey<std::function<foundation::Date()>> key{"sportsNow", nullptr};
  return key;
}

foundation::Date sportsNow(const ui::BuildContext& ctx) {
  const std::function<foundation::Date()> now = ctx.environment(sportsNowKey());
  // An empty function counts as not set. The clock is read on each call, so rows built at
  // different moments can get different times.
  return now ? now() : foundation::Date::fromSystemTime(std::chrono::system_clock::now());
}

namespace {

// Attributes are passed by value, so a style set for one node reaches its children but not its
// siblings: in "**a *b*** c", b is bold and italic and c is plain. The font must be set on entry,
// because the code and emphasis cases dereference it.
void appendInline(const markup::Markup& node, ui::TextAttributes attributes, ui::AttributedString& out) {
  switch (node.kind()) {
    case markup::NodeKind::Text:
    // Inline HTML is appended as its literal text; tags show as written.
    case markup::NodeKind::InlineHTML:
      out.append(ui::AttributedString(node.literal(), attributes));
      return;
    case markup::NodeKind::InlineCode: {
      ui::TextAttributes code = attributes;
      code.font = attributes.font->withDesign(ui::FontDesign::monospaced);
      out.append(ui::AttributedString(node.literal(), code));
      return;
    }
    case markup::NodeKind::SoftBreak:
      out.append(ui::AttributedString(" ", attributes));
      return;
    case markup::NodeKind::LineBreak:
      out.append(ui::AttributedString("\n", attributes));
      return;
    // The styling cases break instead of returning, so control goes on to the children loop with
    // the changed attributes. Kinds not listed add no style and still pass on their children's
    // text.
    case markup::NodeKind::Strong: attributes.font = attributes.font->bold(); break;
    case markup::NodeKind::Emphasis: attributes.font = attributes.font->italic(); break;
    case markup::NodeKind::Strikethrough: attributes.strikethroughStyle = ui::UnderlineStyle::single; break;
    case markup::NodeKind::Link: attributes.link = node.destination(); break;
    default: break;
  }
  for (const markup::Markup& child : node.children()) appendInline(child, attributes, out);
}

}  // namespace

ui::AttributedString inlineMarkdown(std::string_view markdown, const ui::Font& base) {
  ui::TextAttributes attributes;
  attributes.font = base;
  ui::AttributedString out("", attributes);
  const markup::Markup document = markup::parseDocument(markdown);
  bool first = true;
  for (const markup::Markup& block : document.children()) {
    // Separates blocks by one line break, with none before the first or after the last: two
    // paragraphs "a" and "b" give "a", a break, "b".
    if (!first) out.append(ui::AttributedString("\n", attributes));
    first = false;
    appendInline(block, attributes, out);
  }
  return out;
}

ui::Node SportsAnswerText(const SportsAnswers& answer) {
  if (!answer.markdown) return Text(answer.text).fixedSize(false, true);
  return Component([markdown = *answer.markdown](ui::BuildContext& ctx) {
    // The font is written into the text runs, so it is made for the text size category in force at
    // this build.
    const ui::Font body = ui::Font::preferred(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory);
    return Text(inlineMarkdown(markdown, body)).fixedSize(false, true);
  });
}

ui::Node SportsLogo(std::optional<std::string> address, double length) {
  return Component([address = std::move(address), length](ui::BuildContext& ctx) {
    const double side = appui::scaledMetric(ctx, length);
    ui::Node empty = Rectangle().fill(ui::Color::clear());
    std::optional<appui::AuthenticatedRequest> request;
    if (address) request = cardImageRequest(*address, ctx.environmentObject<appui::AuthenticatedAssetRequests>().get());
    // Keeps the square's full size without a request, so names beside or below the logo line up
    // whether or not there is a picture.
    if (!request) return empty.frame(side, side);
    appui::AppEnvironment::Log log = ctx.environment(appui::AppEnvironment::log());
    return appui::LazyImage(std::move(*request), ctx.environment(appui::AppEnvironment::imagePipeline()),
                            [log](const appui::LazyImageState& s) {
                              if (s.image) {
                                return ImageNode(*s.image).resizable().aspectRatio(std::nullopt);
                              }
                              if (s.error && log) {
                                log("Error loading LazyImageView: " + s.error->describe(), telemetry::LogLevel::warning);
                              }
                              return Rectangle().fill(ui::Color::clear());
                            })
        .frame(side, side);
  });
}

ui::Node SportsColorStrip(const ui::Color& color) {
  return Rectangle().fill(color).frame(std::nullopt, 6).maxWidth().accessibilityIdentifier("sports.strip");
}

}  // namespace zorb::cards
