#include "app/conversation/artifacts/link_previews.h"

#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/link_metadata.h"
#include "app/conversation/artifacts/tool_card_view.h"
#include "app/conversation/artifacts/view_support.h"
#include "app/telemetry/app_log.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/separated_stacks.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/unicode_text.h"
#include "platform/foundation/url.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

namespace {

bool isWebAddress(const std::string& text) {
  auto url = foundation::Url::parse(text);
  return url.ok() && (url->scheme() == "http" || url->scheme() == "https") && url->host() && !url->host()->empty();
}

std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<LinkBlock> parseLinkBlock(const std::string& text) {
  const std::string t = trimmed(text);
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    std::size_t end = t.find('\n', start);
    lines.push_back(t.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Only web addresses become cards; anything else goes on to the list test.
  if (lines.size() == 2 && lines[0] == "orda_link_preview" && isWebAddress(lines[1])) return LinkCardBlock{lines[1]};
  for (const std::string& line : lines) {
    if (!line.starts_with("-")) return std::nullopt;
  }
  static const Result<foundation::RegularExpression> pattern = foundation::RegularExpression::compile(
      R"(^- \[([^\]]+)\]\((https?://[^\s)]+)\))", foundation::RegexOptions{.anchorsMatchLines = true});
  LinkListBlock list;
  if (!pattern.ok()) return list;
  for (const std::string& line : lines) {
    auto match = pattern->firstMatch(std::string_view(line));
    if (!match) continue;
    const std::u16string line16 = foundation::utf8ToUtf16(line);
    auto group = [&](std::size_t g) -> std::optional<std::string> {
      auto r = match->range(g);
      if (!r.found() || r.end() > line16.size()) return std::nullopt;
      return foundation::utf16ToUtf8(std::u16string_view(line16).substr(r.location, r.length));
    };
    auto title = group(1);
    auto url = group(2);
    if (title && url && isWebAddress(*url)) list.links.push_back({*url, *title});
  }
  return list;
}

std::optional<std::pair<std::string, std::string>> parseRedditTitle(const std::string& title) {
  auto pattern = foundation::RegularExpression::compile("From the (.+) community on Reddit: (.+)");
  if (!pattern.ok()) return std::nullopt;
  auto match = pattern->firstMatch(std::string_view(title));
  if (!match) return std::nullopt;
  const std::u16string t16 = foundation::utf8ToUtf16(title);
  auto group = [&](std::size_t g) -> std::optional<std::string> {
    auto r = match->range(g);
    if (!r.found() || r.end() > t16.size()) return std::nullopt;
    return foundation::utf16ToUtf8(std::u16string_view(t16).substr(r.location, r.length));
  };
  auto community = group(1);
  auto post = group(2);
  if (!community || !post) return std::nullopt;
  return std::make_pair(*community, *post);
}

LinkCardStrings linkCardStrings(const std::string& title, const std::string& host, const std::string& forumDomain) {
  if (host == forumDomain) {
    if (auto parsed = parseRedditTitle(title)) return {"r/" + parsed->first, parsed->second, host};
  }
  return {std::nullopt, title, host};
}

std::string linkRowHost(const std::string& url) {
  if (auto host = displayHost(url)) return *host;
  return url;
}

namespace {

using Services = std::shared_ptr<const ArtifactViewServices>;

void openLink(ui::Window* window, const std::string& url) {
  if (window && isWebAddress(url)) window->system().openURL(url);
}

// Fetches the metadata on the services' loop, then hands it over there.
void loadMetadata(const Services& services, const std::string& url,
                  std::function<void(const LinkMetadata&)> done) {
  if (!services || !services->loop) return;
  auto run = [](std::string url, double timeout, std::size_t cap,
                std::function<void(const LinkMetadata&)> done) -> runtime::Task<void> {
    auto meta = co_await fetchLinkMetadata(url, timeout, cap);
    if (!meta.ok()) {
      telemetry::logMessage("Error loading metadata: " + meta.error().describe(), telemetry::LogLevel::warning);
      co_return;
    }
    done(meta.value());
  };
  runtime::spawnDetached(*services->loop, run(url, services->linkTimeoutSeconds, services->linkBodyCap, std::move(done)));
}

void loadPicture(const Services& services, const std::optional<std::string>& url,
                 std::function<void(ui::Image)> done) {
  if (!services || !services->loadImage || !url) return;
  services->loadImage(*url, [done](std::optional<ui::Image> image) {
    if (image) done(*image);
  });
}

}  // namespace

Node LinkPreviewCard(std::string url) {
  return Component([url](ui::BuildContext& ctx) -> Node {
    auto strings = ctx.state<std::optional<LinkCardStrings>>(std::nullopt);
    auto video = ctx.state<std::optional<std::string>>(std::nullopt);
    auto favicon = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto preview = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    auto load = [services, url, strings, video, favicon, preview] {
      loadMetadata(services, url, [services, url, strings, video, favicon, preview](const LinkMetadata& meta) {
        video.set(meta.remoteVideoURL);
        if (meta.title) {
          if (auto host = displayHost(url)) strings.set(linkCardStrings(*meta.title, *host, services->forumDomain));
        }
        loadPicture(services, meta.iconURL, [favicon](ui::Image i) { favicon.set(i); });
        loadPicture(services, meta.imageURL, [preview](ui::Image i) { preview.set(i); });
      });
    };
    std::vector<Node> stack;
    if (strings.get() && preview.get()) {
      const LinkCardStrings& s = *strings.get();
      Node image = ImageNode(*preview.get())
                       .resizable()
                       .aspectRatio(std::nullopt)
                       .clipShape({ui::ShapeKind::roundedRectangle, 4, true})
                       .clipped()
                       .clipShape({ui::ShapeKind::roundedRectangle, 8, true});
      if (video.get()) {
        image = image.overlay(ImageNode(ui::Image::systemNamed("play.fill"))
                                  .font(ui::Font::preferred(ui::TextStyle::largeTitle))
                                  .foregroundColor(ui::Color::white())
                                  .shadow(ui::Color::black().withAlphaComponent(0.5), 24, 0, 12));
      }
      std::vector<Node> texts;
      if (s.header) {
        texts.push_back(Text(*s.header).font(ui::Font::preferred(ui::TextStyle::caption1)).fontWeight(ui::FontWeight::semibold).lineLimit(2));
      }
      texts.push_back(Text(s.title).font(ui::Font::preferred(ui::TextStyle::footnote)).lineLimit(2));
      std::vector<Node> footer;
      if (favicon.get()) {
        footer.push_back(ImageNode(*favicon.get()).resizable().aspectRatio(std::nullopt).frame(16, 16)
                             .clipShape({ui::ShapeKind::roundedRectangle, 4, true}));
      }
      footer.push_back(Text(s.footer).font(ui::Font::preferred(ui::TextStyle::caption2)).opacity(0.5));
      texts.push_back(HStack({.spacing = 6}, std::move(footer)));
      Node label = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                          {image, HStack({.spacing = 8}, {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                                                                  std::move(texts))
                                                               .maxWidth(1e300, ui::Alignment::leading())})});
      label = label.foregroundColor(ui::Color::system(ui::SystemColor::label));
      stack.push_back(appui::ButtonView([window, url] { openLink(window, url); },
                                        [label](bool pressed) { return appui::pressedEffect(label, pressed); })
                          .accessibilityIdentifier("link-card"));
    }
    return VStack(std::move(stack))
        .animation(spring(0.3), strings.get().has_value())
        .animation(spring(0.3), preview.get().has_value())
        .animation(spring(0.3), favicon.get().has_value())
        .onAppear(load);
  });
}

Node LinkPreviewRow(LinkPreview link) {
  return Component([link](ui::BuildContext& ctx) -> Node {
    auto preview = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto services = artifactServicesIn(ctx);
    ui::Window* window = ctx.window();
    std::optional<ui::Image> image = preview.get();
    auto label = [link, image](bool pressed) {
      std::vector<Node> row{VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 3},
                                   {Text(link.title).font(ui::Font::preferred(ui::TextStyle::subheadline))
                                        .fontWeight(ui::FontWeight::medium).lineLimit(2),
                                    Text(linkRowHost(link.url)).font(ui::Font::preferred(ui::TextStyle::caption2))
                                        .lineLimit(1).opacity(0.5)})
                                .maxWidth(1e300, ui::Alignment::leading())
                                .animation(std::nullopt)};
      if (image) {
        row.push_back(ColorNode(ui::Color::clear())
                          .overlay(ImageNode(*image).resizable().aspectRatio(std::nullopt, true)
                                       .clipShape({ui::ShapeKind::roundedRectangle, 4, true}))
                          .aspectRatio(2)
                          .frame(70, std::nullopt)
                          .id("image"));
      }
      return HStack({.spacing = 12}, std::move(row))
          .foregroundColor(ui::Color::system(ui::SystemColor::label))
          .padding(ui::EdgeInsets{10, 16, 10, 16})
          .background(ColorNode(ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white()).withAlphaComponent(0.09)).opacity(pressed ? 1 : 0));
    };
    return VStack({appui::ButtonView([window, url = link.url] { openLink(window, url); }, label)
                       .accessibilityIdentifier("link-row")})
        .animation(spring(0.3), image.has_value())
        .onAppear([services, link, preview] {
          loadMetadata(services, link.url, [services, preview](const LinkMetadata& meta) {
            loadPicture(services, meta.imageURL, [preview](ui::Image i) { preview.set(i); });
          });
        });
  });
}

Node AllLinkPreviewsView(std::vector<LinkPreview> links) {
  return Component([links](ui::BuildContext& ctx) -> Node {
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    std::vector<Node> rows;
    for (const auto& l : links) rows.push_back(LinkPreviewRow(l).id(l.url));
    return VStack({.spacing = 0},
                  {ZStack({Text("Links").fontWeight(ui::FontWeight::semibold),
                           HStack({Spacer(), appui::ToolbarDismissButton(true, dismiss)})})
                       .padding(ui::EdgeInsets{14, 16, 10, 16}),
                   ScrollView(appui::DividedVStack({.leadingMargin = 16, .trailingMargin = 0, .dividerOpacity = 1},
                                                   std::move(rows)))});
  });
}

Node LinkPreviewsView(std::vector<LinkPreview> links, int max) {
  return Component([links, max](ui::BuildContext& ctx) -> Node {
    auto isPresented = ctx.state<bool>(false);
    std::vector<Node> rows;
    const std::size_t shown = std::min(links.size(), static_cast<std::size_t>(std::max(max, 0)));
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(LinkPreviewRow(links[i]).id(links[i].url));
    if (links.size() > shown) {
      const std::string title = "See all (" + std::to_string(links.size()) + ")";
      rows.push_back(appui::ButtonView([isPresented] { isPresented.set(true); },
                                       [title](bool pressed) {
                                         return appui::pressedEffect(
                                             HStack({.spacing = 4},
                                                    {Text(title).font(ui::Font::preferred(ui::TextStyle::subheadline))
                                                         .fontWeight(ui::FontWeight::medium),
                                                     ImageNode(ui::Image::systemNamed("chevron.forward"))
                                                         .font(ui::Font::preferred(ui::TextStyle::footnote))})
                                                 .foregroundColor(appui::ColorPalette::accentBlue())
                                                 .padding(ui::EdgeInsets{12, 16, 12, 16})
                                                 .maxWidth(1e300, ui::Alignment::leading()),
                                             pressed);
                                       })
                         .accessibilityIdentifier("see-all")
                         .id("see-all"));
    }
    return appui::DividedVStack({.leadingMargin = 16, .trailingMargin = 0, .dividerOpacity = 1}, std::move(rows))
        .padding(ui::Edge::horizontal, -16)
        .sheet(isPresented.binding(), [links] { return AllLinkPreviewsView(links); });
  });
}

}  // namespace zorb::conversation::artifacts
