#include "app/conversation/reasoning/plumbex_leaf_views.h"

#include <unicode/reldatefmt.h>
#include <unicode/locid.h>

#include <cmath>
#include <memory>

#include "app/conversation/reasoning/html_entities.h"
#include "app/conversation/reasoning/reasoning_colors.h"
#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/path.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

using ui::hierarchical::primary;

ui::Node placeholderFill() { return Rectangle().fill(primary().withAlphaComponent(0.03)); }

ui::Node failureMark() {
  return ZStack({placeholderFill(),
                 ImageNode(ui::Image::systemNamed("link", ui::Font::preferred(ui::TextStyle::caption2).pointSize()))
                     .foregroundColor(primary())
                     .opacity(0.5)});
}

// The lazy image of `url` with the given failure content; no request for
// text that is not a URL.
ui::Node remoteImage(std::string url, bool failureMarked) {
  return Component([url = std::move(url), failureMarked](ui::BuildContext& context) -> ui::Node {
    auto parsed = foundation::Url::parse(url);
    appui::ImagePipeline pipeline = context.environment(appui::AppEnvironment::imagePipeline());
    if (!parsed.ok() || !pipeline) return placeholderFill();
    return appui::LazyImage({.url = *parsed}, std::move(pipeline), [failureMarked](const appui::LazyImageState& s) {
      if (s.image) return ImageNode(*s.image).resizable().aspectRatio(std::nullopt, true);
      if (s.error && failureMarked) return failureMark();
      return placeholderFill();
    });
  });
}

// The spinner ring of a running item: three quarters of a circle, 2 points
// wide, turning once a second.
ui::Node spinnerRing() {
  auto ring = std::make_shared<ui::Path>();
  ring->addArc({10, 10}, 9, -M_PI / 2, M_PI, false);
  return PathShape(ring).stroke(primary().withAlphaComponent(0.5),
                                ui::StrokeStyle{.lineWidth = 2, .lineCap = ui::LineCap::round});
}

}  // namespace

ui::Node PlumbexURLImageView(std::string url) { return remoteImage(std::move(url), false); }

ui::Node RemoteImageWithFailureMark(std::string url) { return remoteImage(std::move(url), true); }

ui::Node PlumbexIndicatorView(bool isLast) {
  // The check is cut out of the disc: the mask is opaque everywhere but
  // where the check mark is drawn with destination-out blending.
  ui::Node mask = ZStack({Rectangle().fill(ui::Color::black()),
                          ImageNode(ui::Image::systemNamed("checkmark", 9))
                              .font(ui::Font::systemFont(9, ui::FontWeight::medium))
                              .foregroundColor(ui::Color::black())
                              .blendMode(ui::BlendMode::destinationOut)});
  ui::Node disc = Circle().fill(primary().withAlphaComponent(0.5)).mask(std::move(mask)).opacity(isLast ? 0 : 1);
  ui::Node spinner = spinnerRing().opacity(isLast ? 1 : 0);
  return ZStack({ColorNode(ui::Color::clear()), std::move(disc), std::move(spinner)})
      .frame(20, 20)
      .scaleEffect(isLast ? 1 : 0.7);
}

VanePost VanePost::forResearchStep(const models::Post& post, const std::string& postURL, models::Date now,
                                   std::function<void(const std::string&)> open) {
  VanePost card;
  card.url = postURL;
  std::string avatar = post.profileImageUrl;
  for (std::size_t at = avatar.find("_normal"); at != std::string::npos; at = avatar.find("_normal", at)) {
    avatar.erase(at, 7);
  }
  card.profileImageURL = avatar;
  card.title = post.name;
  card.description = "@" + post.username;
  card.recentString = abbreviatedRelativeTime(post.createTime, now);
  card.content = post.text;
  card.open = std::move(open);
  return card;
}

ui::Node TextCardContent(const VanePost& post) {
  std::vector<ui::Node> header;
  if (post.profileImageURL) {
    header.push_back(RemoteImageWithFailureMark(*post.profileImageURL)
                         .frame(post.imageLength, post.imageLength)
                         .clipShape({.kind = ui::ShapeKind::circle}));
  }
  std::vector<ui::Node> nameLine = {Text(post.title).fontWeight(ui::FontWeight::semibold).lineLimit(1), Spacer()};
  if (post.recentString) nameLine.push_back(Text(*post.recentString).opacity(0.5).lineLimit(1));
  header.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = post.headerVerticalSpacing},
                          {HStack(std::move(nameLine)), Text(post.description).opacity(0.5).lineLimit(1)})
                       .font(ui::Font::preferred(ui::TextStyle::footnote))
                       .maxWidth(1e300, ui::Alignment::leading()));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = post.verticalSpacing},
             {HStack({.alignment = ui::VerticalAlignment::center, .spacing = post.headerHorizontalSpacing},
                     std::move(header)),
              Text(decodeHTMLEntities(post.content))
                  .font(ui::Font::preferred(ui::TextStyle::caption1))
                  .lineLimit(post.contentLineLimit)
                  .multilineTextAlignment(ui::TextAlignment::left)});
}

ui::Node VanePostView(const VanePost& post) {
  ui::Node label =
      TextCardContent(post)
          .padding(ui::Edge::horizontal, post.horizontalPadding)
          .padding(ui::Edge::vertical, post.verticalPadding)
          .foregroundColor(primary())
          .background(RoundedRectangle(12, true).fill(adaptiveInk().opacity(0.08)));
  auto open = post.open;
  const std::string url = post.url;
  return Button(std::move(label), [open, url] {
           if (open) open(url);
         })
      .buttonStyle([](const ui::ButtonStyleConfiguration& c) { return c.label; })
      .frame(post.width, std::nullopt);
}

std::string abbreviatedRelativeTime(models::Date date, models::Date now) {
  const double seconds = date.timeIntervalSinceReferenceDate() - now.timeIntervalSinceReferenceDate();
  const double magnitude = std::fabs(seconds);
  struct Unit {
    double length;
    URelativeDateTimeUnit unit;
  };
  static const Unit kUnits[] = {{365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
                                {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
                                {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE}};
  Unit chosen{1, UDAT_REL_UNIT_SECOND};
  for (const auto& u : kUnits) {
    if (magnitude >= u.length) {
      chosen = u;
      break;
    }
  }
  const double count = std::isfinite(seconds) ? std::trunc(seconds / chosen.length) : 0;
  UErrorCode status = U_ZERO_ERROR;
  icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT,
                                           UDISPCTX_CAPITALIZATION_NONE, status);
  if (U_FAILURE(status)) return {};
  icu::UnicodeString out;
  formatter.formatNumeric(count, chosen.unit, out, status);
  if (U_FAILURE(status)) return {};
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

}  // namespace zorb::conversation
