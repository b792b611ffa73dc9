#include "app/conversation/artifacts/tool_card_view.h"

#include <numbers>
#include <set>

#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/view_support.h"
#include "app/markdown/markdown_view_model.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

std::optional<std::string> displayHost(const std::string& url) {
  auto parsed = foundation::Url::parse(url);
  if (!parsed.ok()) return std::nullopt;
  auto host = parsed->host();
  if (!host || host->empty()) return std::nullopt;
  std::string h = *host;
  if (h.starts_with("www.")) h.erase(0, 4);
  return h;
}

std::vector<models::WebSearchResult> onePerHost(const std::vector<models::WebSearchResult>& results) {
  std::set<std::string> seen;
  std::vector<models::WebSearchResult> out;
  for (const auto& r : results) {
    if (seen.insert(displayHost(r.url).value_or("")).second) out.push_back(r);
  }
  return out;
}

std::string faviconURL(const std::string& origin, const std::string& pageURL) {
  return origin + "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=" +
         foundation::percentEncode(pageURL, foundation::UrlCharacterSet::unreserved()) + "&size=25";
}

std::string avatarURL(const models::Post& post) {
  std::string url = post.profileImageUrl;
  for (std::size_t pos = url.find("_normal"); pos != std::string::npos; pos = url.find("_normal", pos)) {
    url.erase(pos, 7);
  }
  return url;
}

namespace {

void openOutside(ui::Window* window, const std::string& url) {
  auto parsed = foundation::Url::parse(url);
  if (!window || !parsed.ok() || !parsed->scheme()) return;
  window->system().openURL(url);
}

// A picture loaded from `url` through the services' loader, a faint disc
// while it loads or when it fails.
Node RemotePicture(std::string url, double side) {
  return Component([url, side](ui::BuildContext& ctx) -> Node {
    auto image = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto services = artifactServicesIn(ctx);
    Node shown = image.get() ? ImageNode(*image.get()).resizable().aspectRatio(std::nullopt)
                             : ColorNode(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.05));
    return shown.frame(side, side)
        .clipShape({ui::ShapeKind::circle})
        .onAppear([services, url, image] {
          auto parsed = foundation::Url::parse(url);
          if (!services || !services->loadImage || !parsed.ok() || !parsed->host()) return;
          services->loadImage(url, [image](std::optional<ui::Image> loaded) {
            if (loaded) image.set(*loaded);
          });
        });
  });
}

Node capsuleCard(Node picture, std::optional<std::string> text) {
  std::vector<Node> column;
  if (text) {
    column.push_back(Text(*text)
                         .font(ui::Font::preferred(ui::TextStyle::caption1))
                         .foregroundColor(ui::Color::system(ui::SystemColor::label))
                         .lineLimit(1));
  }
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 9},
                {picture, VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4}, std::move(column))})
      .padding(ui::EdgeInsets{6, 12, 6, 12})
      .background(ColorNode(ui::Color::dynamic(ui::Color::white().withAlphaComponent(0.5),
                                               ui::Color::white().withAlphaComponent(0.1)))
                      .clipShape(capsule))
      .overlay(appui::StrokeBorder::standard(capsule));
}

Node carousel(std::vector<Node> items) {
  return ScrollView(ui::ScrollAxis::horizontal,
                    HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, std::move(items))
                        .padding(ui::Edge::horizontal, 12),
                    false);
}

Node pressable(std::function<void()> action, Node card) {
  return appui::ButtonView(std::move(action), [card](bool pressed) { return appui::pressedEffect(card, pressed); });
}

}  // namespace

Node WebResultsCarousel(std::vector<models::WebSearchResult> results) {
  return Component([results](ui::BuildContext& ctx) -> Node {
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    const std::string origin = services ? services->faviconOrigin : std::string();
    std::vector<Node> items;
    for (const auto& r : results) {
      Node card = capsuleCard(RemotePicture(faviconURL(origin, r.url), 20), displayHost(r.url));
      items.push_back(pressable([window, url = r.url] { openOutside(window, url); }, card).id(r.url));
    }
    return carousel(std::move(items));
  });
}

Node VanePostsCarousel(std::vector<models::Post> posts) {
  return Component([posts](ui::BuildContext& ctx) -> Node {
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    const std::string origin = services ? services->socialWebOrigin : std::string("https://x.com");
    std::vector<Node> items;
    for (const auto& p : posts) {
      Node card = capsuleCard(RemotePicture(avatarURL(p), 20), "@" + p.username);
      auto link = p.url(origin);
      items.push_back(pressable([window, link] {
                        if (link) openOutside(window, *link);
                      },
                                card)
                          .id(p.postId));
    }
    return carousel(std::move(items));
  });
}

Node ToolUsageCardView(markdown::ToolUsageItem item) {
  return Component([item](ui::BuildContext& ctx) -> Node {
    auto model = ctx.environmentObject<markdown::MarkdownViewModel>();
    auto webResults = ctx.state<WebResultLists>({});
    auto vanePosts = ctx.state<PostLists>({});
    auto expanded = ctx.state<bool>(model ? model->toolUseCardsExpanded.value() : false);
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    if (!model) return EmptyNode();

    const auto tool = toolOf(item);
    std::vector<models::WebSearchResult> pages;
    for (const auto& l : webResults.get()) pages.insert(pages.end(), l.begin(), l.end());
    std::vector<models::Post> posts;
    for (const auto& l : vanePosts.get()) posts.insert(posts.end(), l.begin(), l.end());
    const bool hasResults = tool && opensSources(*tool) && (!pages.empty() || !posts.empty());
    const bool isTappable = tool && (hasResults || *tool == KnownTool::browsePage);

    auto updateResults = [item, webResults, vanePosts](const std::vector<models::ToolUsageResult>& results) {
      auto lists = gatherResults(item, results);
      if (!lists) return;
      if (auto* w = std::get_if<WebResultLists>(&*lists)) {
        if (*w != webResults.get()) webResults.set(*w);
      } else if (auto* p = std::get_if<PostLists>(&*lists)) {
        if (*p != vanePosts.get()) vanePosts.set(*p);
      }
    };
    auto handleTap = [item, tool, pages, posts, services, window, isTappable] {
      if (!tool || !isTappable) return;
      if (opensSources(*tool)) {
        if (!services || !services->openSources || (pages.empty() && posts.empty())) return;
        services->openSources(SourcesRequest{foundation::Uuid::random().uuidString(), pages, posts,
                                             pages.empty() ? 1 : 0, false});
      } else if (*tool == KnownTool::browsePage) {
        if (auto url = urlArgument(item)) openOutside(window, *url);
      }
    };

    const ui::Font callout = ui::Font::preferred(ui::TextStyle::callout);
    Node icon;
    if (!tool) {
      icon = ImageNode(ui::Image::systemNamed("wrench.and.screwdriver")).font(ui::Font::preferred(ui::TextStyle::footnote));
    } else if (*tool == KnownTool::webSearch || *tool == KnownTool::webSearchWithSnippets ||
               *tool == KnownTool::browsePage) {
      icon = ImageNode(ui::Image::systemNamed("globe")).font(callout);
    } else if (*tool == KnownTool::codeExecution || *tool == KnownTool::codeExecutionBash) {
      icon = ImageNode(ui::Image::systemNamed("applescript")).font(callout);
    } else {
      icon = Text("\xF0\x9D\x95\x8D").fontWeight(ui::FontWeight::semibold);
    }
    std::vector<Node> inner{icon.frame(18, std::nullopt),
                            Text(displayTitle(item))
                                .font(ui::Font::preferred(ui::TextStyle::body))
                                .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                                .lineLimit(1)};
    if (tool == KnownTool::browsePage) {
      if (auto url = urlArgument(item)) {
        if (auto host = displayHost(*url)) {
          ui::TextAttributes attributes;
          attributes.underlineStyle = ui::UnderlineStyle::single;
          ui::AttributedString underlined(*host, attributes);
          inner.push_back(Text(underlined)
                              .font(ui::Font::preferred(ui::TextStyle::footnote))
                              .foregroundColor(ui::Color::system(ui::SystemColor::label))
                              .id("host"));
        }
      }
    }
    std::vector<Node> row{HStack({.alignment = ui::VerticalAlignment::center}, std::move(inner))
                              .maxWidth(1e300, ui::Alignment::leading())};
    if (hasResults) {
      row.push_back(ImageNode(ui::Image::systemNamed("chevron.forward"))
                        .font(callout)
                        .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                        .id("chevron"));
    }
    Node label = HStack({.alignment = ui::VerticalAlignment::center}, std::move(row)).padding(ui::Edge::horizontal, 12);
    Node header = appui::ButtonView(handleTap, [label](bool pressed) { return appui::pressedEffect(label, pressed); })
                      .allowsHitTesting(isTappable)
                      .accessibilityIdentifier("tool-card-" + item.toolId);
    std::vector<Node> stack{header};
    if (expanded.get()) {
      if (!pages.empty()) stack.push_back(WebResultsCarousel(onePerHost(pages)).id("pages"));
      if (!posts.empty()) stack.push_back(VanePostsCarousel(posts).id("posts"));
    }
    const ui::ShapeSpec card{ui::ShapeKind::roundedRectangle, 16, true};
    Node view = VStack({.spacing = 11}, std::move(stack))
                    .padding(ui::Edge::vertical, 12)
                    .background(ShapeNode(card).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)))
                    .overlay(appui::StrokeBorder::standard(card).allowsHitTesting(false))
                    .onAppear([updateResults, model] { updateResults(model->toolUsageResults.value()); });
    view = receiving(view, model->toolUsageResults, [updateResults](const std::vector<models::ToolUsageResult>& r) {
      ui::withAnimation(spring(0.5), [&] { updateResults(r); });
    });
    return receiving(view, model->toolUseCardsExpanded, [expanded](bool on) {
      if (on != expanded.get()) expanded.set(on);
    });
  });
}

}  // namespace zorb::conversation::artifacts
