/*
 * Draws the capsules under a reply that summarise its sources and open the sources sheet. Page and
 * post lists are first turned into picture addresses, cut to a few distinct ones, and passed
 * through capsule to HorizontalImagesList, where each icon loads its own picture when it appears.
 * A tap goes the other way: it logs an event and sends the full lists, not the shortened icon
 * lists, through the conversations manager's channel. The services are looked up in the
 * environment, and a callback that is not set means that step is skipped.
 */
#include "app/conversation/response/sources_view.h"

#include <algorithm>
#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_channels.h"
#include "app/conversation/response/reply_services.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

// Limits the icons only; the count beside them and the sheet still cover every source.
constexpr std::size_t kMaxIcons = 4;
constexpr double kIconLength = 21;

// Keeps first occurrences in order and stops once the limit is reached: a, a, b, c, d, e gives a,
// b, c, d. The results double as node ids in HorizontalImagesList, so they have to be distinct.
std::vector<std::string> firstDistinct(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  for (const auto& a : all) {
    if (out.size() == kMaxIcons) break;
    if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  }
  return out;
}

// The icon's picture state: none while loading, else loaded or failed.
struct IconPicture {
  std::optional<ui::Image> image;
  bool failed = false;
  bool operator==(const IconPicture&) const = default;
};

// Each icon owns its picture state, so one that fails or loads slowly leaves its neighbours alone.
// It starts as a faint disc and is drawn again when the load sets the state, with either the
// picture or a link symbol on the same disc.
Node icon(const std::string& address) {
  return Component([address](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    auto picture = ctx.state<IconPicture>({});
    const ui::Color faint = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.03);
    Node content = ColorNode(faint);
    if (picture.get().image) {
      content = ImageNode(*picture.get().image).resizable().aspectRatio(std::nullopt, true);
    } else if (picture.get().failed) {
      content = ZStack({ColorNode(faint), ImageNode(ui::Image::systemNamed("link", 11)).font(ui::Font::preferred(ui::TextStyle::caption2))});
    }
    std::weak_ptr<ReplyServices> weak = services;
    return content.frame(kIconLength, kIconLength).onAppear([weak, address, picture] {
      auto s = weak.lock();
      if (!s || !s->imageRequest || !s->loadImage) return;
      auto request = s->imageRequest(address);
      if (!request) return;  // not a valid address: the faint disc stays
      // The completion captures the state handle rather than the node, since the node is rebuilt
      // on each evaluation. Both branches replace the whole value, so an image and the failed flag
      // are never set together.
      s->loadImage(*request, [picture](Result<ui::Image> loaded) {
        if (loaded.ok()) {
          picture.set({*loaded, false});
        } else {
          picture.set({std::nullopt, true});
        }
      });
    });
  });
}

Node capsule(ui::BuildContext& ctx, std::vector<std::string> icons, std::string count, std::string identifier,
             std::function<void()> action) {
  // Scaled here because it needs the build context, which the button's label closure does not
  // have; the closure captures the result by value.
  const double spacing = appui::scaledMetric(ctx, 8);
  const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 24, .continuous = true};
  return appui::ButtonView(
             std::move(action),
             [=](bool isPressed) {
               return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                             {HorizontalImagesList(icons), Text(count)
                                                                   .font(ui::Font::preferred(ui::TextStyle::callout))
                                                                   .foregroundColor(ui::Color::system(ui::SystemColor::label))})
                   .padding(ui::Edge::vertical, 8)
                   .padding(ui::Edge::horizontal, 8)
                   .padding(ui::Edge::trailing, 4)
                   .background(appui::BackgroundHighlightView(0.5, 0.1))
                   .clipShape(shape)
                   .overlay(appui::StrokeBorder::standard(shape))
                   .contentShape(shape)
                   .scaleEffect(isPressed ? 0.97 : 1)
                   .opacity(isPressed ? 0.5 : 1);
             },
             {.downDuration = 0.1, .upDuration = 0.5})
      .accessibilityIdentifier(std::move(identifier))
      .transition(ui::AnyTransition::scale(0.75).combined(ui::AnyTransition::opacity()));
}

}  // namespace

// Encoding down to the unreserved characters turns a page query such as ?a=1&b=2 into
// %3Fa%3D1%26b%3D2. The size parameter has to follow the encoded value, outside it, to be read as
// the service's own.
std::string sourceFaviconAddress(const std::string& serviceOrigin, const std::string& pageAddress) {
  return serviceOrigin + "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=" +
         foundation::percentEncode(pageAddress, foundation::UrlCharacterSet::unreserved()) + "&size=25";
}

std::vector<std::string> pageIconAddresses(const std::string& serviceOrigin,
                                           const std::vector<models::WebSearchResult>& webResults) {
  std::vector<std::string> all;
  for (const auto& r : webResults) all.push_back(sourceFaviconAddress(serviceOrigin, r.url));
  // Distinct means the whole address, page path included, so two different pages of one site each
  // take an icon, while the same page cited twice takes one.
  return firstDistinct(all);
}

std::vector<std::string> postIconAddresses(const std::vector<models::Post>& posts) {
  std::vector<std::string> all;
  for (const auto& p : posts) {
    std::string address = p.profileImageUrl;
    // Removes every occurrence, not just the first. After an erase the search resumes at the same
    // position, because the rest of the text has moved up to it. The 7 is the length of "_normal":
    // photo_normal.jpg becomes photo.jpg.
    for (auto at = address.find("_normal"); at != std::string::npos; at = address.find("_normal", at)) {
      address.erase(at, 7);
    }
    all.push_back(std::move(address));
  }
  return firstDistinct(all);
}

std::string sourcesCountText(std::size_t count, bool posts) {
  // Only exactly one is singular, so zero reads "0 pages".
  const char* noun = posts ? (count == 1 ? " post" : " posts") : (count == 1 ? " page" : " pages");
  return std::to_string(count) + noun;
}

chat::SourcesIDWrapper sourcesRequest(const std::vector<models::WebSearchResult>& webResults,
                                      const std::vector<models::Post>& posts, int selectedSegment) {
  // A fresh id for each call makes two taps on the same capsule two separate requests, even though
  // their contents are equal.
  return {.id = foundation::Uuid::random().uuidString(),
          .webResults = webResults,
          .posts = posts,
          .selectedSegment = selectedSegment,
          .isCollapsible = false};
}

ui::Node HorizontalImagesList(std::vector<std::string> urls) {
  return Component([urls = std::move(urls)](ui::BuildContext& ctx) {
    auto shown = ctx.state<bool>(false);
    auto services = ctx.environmentObject<ReplyServices>();
    // Each icon covers the last 12 points of the one after it: the first
    // lies on top, so the icons are stacked from the last one up.
    std::vector<Node> icons;
    // Counts down by testing before decrementing, which keeps the unsigned index from wrapping and
    // makes an empty list skip the loop. With three addresses the icons are added at offsets 18, 9
    // and 0, and the one added last, the first address, ends up on top.
    for (std::size_t i = urls.size(); i-- > 0;) {
      icons.push_back(icon(urls[i])
                          .background(ColorNode(ui::Color::white().withAlphaComponent(shown.get() ? 1 : 0)))
                          .clipShape({.kind = ui::ShapeKind::circle})
                          .offset(static_cast<double>(i) * (kIconLength - 12), 0)
                          .id(urls[i]));
    }
    // A full icon plus 9 points for each further one: one icon gives 21, four give 21 + 3 * 9 =
    // 48. The empty case is handled apart because size() - 1 would wrap around to a huge number.
    // The frame needs this explicit width since the offsets move the icons without widening the
    // stack.
    const double width = urls.empty() ? 0 : kIconLength + static_cast<double>(urls.size() - 1) * (kIconLength - 12);
    std::weak_ptr<ReplyServices> weak = services;
    return ZStack(ui::Alignment::leading(), std::move(icons))
        .frame(width, kIconLength, ui::Alignment::leading())
        .accessibilityIdentifier("SourcesIcons")
        .animation(ui::Animation::spring(0.5, 1), shown.get())
        .onAppear([weak, shown] {
          auto s = weak.lock();
          // Setting the state raises the alpha of the white discs from 0 to 1, and the spring
          // above is tied to that same value. Without a main loop the discs stay transparent.
          if (s && s->mainLoop()) s->mainLoop()->asyncAfter(std::chrono::milliseconds(800), [shown] { shown.set(true); });
        });
  });
}

ui::Node SourcesView(const std::vector<models::WebSearchResult>& webResults, const std::vector<models::Post>& posts,
                     double horizontalPadding) {
  return Component([webResults, posts, horizontalPadding](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    std::vector<Node> capsules;
    // Captures the lists by value because a tap can come long after this evaluation. The event is
    // logged before the channel is looked up, so a tap is recorded even when there is no chat to
    // open the sheet. Both lists go along whichever capsule was tapped, so the sheet can offer its
    // picker; segment only sets where it starts.
    auto open = [services, webResults, posts](const char* event, int segment) {
      services->logEvent(event, nullptr, telemetry::allTrackers());
      if (services->chat && services->chat->conversationsManager()) {
        services->chat->conversationsManager()->channels().askToOpenSources(sourcesRequest(webResults, posts, segment));
      }
    };
    if (!webResults.empty()) {
      // The count is taken from the full list while the icons are cut, so seven different pages
      // show four icons and "7 pages". An empty list adds no capsule at all.
      capsules.push_back(capsule(ctx, pageIconAddresses(services->faviconServiceOrigin, webResults),
                                 sourcesCountText(webResults.size(), false), "SourcesPagesCapsule",
                                 [open] { open("chat_web_results_opened", 0); }));
    }
    if (!posts.empty()) {
      capsules.push_back(capsule(ctx, postIconAddresses(posts), sourcesCountText(posts.size(), true),
                                 "SourcesPostsCapsule", [open] { open("chat_vaneposts_opened", 1); }));
    }
    return ScrollView(ui::ScrollAxis::horizontal,
                      HStack({.alignment = ui::VerticalAlignment::center, .spacing = appui::scaledMetric(ctx, 8)},
                             std::move(capsules))
                          .padding(ui::Edge::horizontal, horizontalPadding),
                      false);
  });
}

}  // namespace zorb::conversation::reply
