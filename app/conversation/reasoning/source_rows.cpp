/*
 * Draws the web-page row and the post card and decides what a tap on them opens. Both bodies are
 * components that look up PlumbexServices when they are built, then give their button an action
 * made by opener, which picks the host's function or the window. The list's post row is the post
 * card with fixed paddings, a clip and a gap below.
 */
#include "app/conversation/reasoning/source_rows.h"

#include "app/conversation/reasoning/favicon_address.h"
#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/plumbex_leaf_views.h"
#include "app/ui/button_view.h"
#include "app/ui/kit/text_card_content.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

// Only the scheme matters here: it is used to ask the system whether the app can open such
// addresses, and is never opened itself.
constexpr const char* kAppProbe = "quillet://";

using ui::hierarchical::primary;

// Falls back to default services, so callers can dereference the result without a null check.
std::shared_ptr<PlumbexServices> sourceServicesIn(ui::BuildContext& ctx) {
  auto services = ctx.environmentObject<PlumbexServices>();
  return services ? services : std::make_shared<PlumbexServices>();
}

// Opens `url` through the host's action, or the window's.
std::function<void(const std::string&)> opener(ui::BuildContext& ctx) {
  auto services = sourceServicesIn(ctx);
  ui::Window* window = ctx.window();
  // The action shares ownership of the services, so they stay alive until the tap. With neither a
  // host function nor a window the tap does nothing.
  return [services, window](const std::string& url) {
    if (services->openInApplication) {
      services->openInApplication(url);
    } else if (window) {
      window->system().openURL(url);
    }
  };
}

}  // namespace

std::string PageRowView::siteLabel(const models::WebSearchResult& result) {
  auto parsed = foundation::Url::parse(result.url);
  if (parsed.ok()) {
    if (const auto& host = parsed->components().percentEncodedHost()) {
      std::string label = *host;
      if (label.starts_with("www.")) label.erase(0, 4);
      if (!label.empty()) return label;
    }
  }
  return result.siteName;
}

ui::Node PageRowView::body() const {
  // The result is copied into the component because the row is often a temporary that is gone when
  // the builder runs.
  return Component([result = result](ui::BuildContext& ctx) -> ui::Node {
    auto services = sourceServicesIn(ctx);
    auto open = opener(ctx);
    std::vector<ui::Node> texts = {
        Text(result.title).font(ui::Font::preferred(ui::TextStyle::headline)).lineLimit(2)};
    // An empty preview adds no text node, which would otherwise still take up the stack's spacing.
    if (!result.preview.empty()) {
      texts.push_back(Text(result.preview).font(ui::Font::preferred(ui::TextStyle::footnote)).lineLimit(2));
    }
    ui::Node favicon =
        RemoteImageWithFailureMark(faviconAddress(services->faviconServiceOrigin, result.url)).frame(18, 18);
    // The huge maximum width lets the block fill the row, with its content kept at the leading
    // edge.
    ui::Node block =
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8},
               {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4}, std::move(texts)),
                HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8},
                       {std::move(favicon),
                        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2},
                               {Text(siteLabel(result))
                                    .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))})})})
            .multilineTextAlignment(ui::TextAlignment::left)
            .padding(12)
            .maxWidth(1e300, ui::Alignment::leading());
    const std::string url = result.url;
    return Button(VStack({.spacing = 0}, {std::move(block)}),
                  [open, url] {
                    // A row with an unparsable address is still shown, but tapping it does
                    // nothing.
                    if (foundation::Url::parse(url).ok()) open(url);
                  })
        .buttonStyle(appui::PlainButtonStyle())
        .foregroundColor(primary())
        .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true})
        .padding(ui::Edge::bottom, 12);
  });
}

std::optional<std::string> PostView::openTarget(const models::Post& post, bool appInstalled,
                                                const std::string& webOrigin) {
  std::string target = appInstalled ? "quillet://status?id=" + post.postId : post.url(webOrigin).value_or("");
  if (target.empty() || !foundation::Url::parse(target).ok()) return std::nullopt;
  return target;
}

ui::Node PostView::body() const {
  // Copies the whole view, so the builder does not depend on the lifetime of the PostView it came
  // from.
  return Component([self = *this](ui::BuildContext& ctx) -> ui::Node {
    auto services = sourceServicesIn(ctx);
    auto open = opener(ctx);
    ui::Window* window = ctx.window();
    const VanePost post = VanePost::forResearchStep(self.post, {}, plumbexNow(*services), {});
    // The shared text card: its picture, 32 points, a spacing of 8 and 2.
    appui::TextCard card{.imageURL = post.profileImageURL.value_or(""),
                  .title = post.title,
                  .description = post.description,
                  .recentString = post.recentString,
                  .content = post.content,
                  .contentLineLimit = self.contentLineLimit,
                  .imageLength = 32,
                  .verticalSpacing = 8,
                  .headerHorizontalSpacing = 8,
                  .headerVerticalSpacing = 2};
    const models::Post shown = self.post;
    const std::string origin = services->socialWebOrigin;
    return Button(appui::TextCardContent(card)
                      .padding(ui::Edge::vertical, self.verticalPadding)
                      .padding(ui::Edge::horizontal, self.horizontalPadding),
                  [open, window, post = shown, origin] {
                    // Asked at the tap rather than while building, so an app installed or removed
                    // while the card is on screen is taken into account.
                    const bool installed = window && window->system().canOpenURL(kAppProbe);
                    if (auto target = openTarget(post, installed, origin)) open(*target);
                  })
        .buttonStyle(appui::PlainButtonStyle())
        .foregroundColor(primary());
  });
}

ui::Node PostRowView::body() const {
  // The clip comes before the bottom padding, so the rounded corners follow the card and the
  // 12-point gap stays outside them.
  return PostView{post, contentLineLimit, 10, 12}
      .body()
      .clipShape({.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 12, .continuous = true})
      .padding(ui::Edge::bottom, 12);
}

}  // namespace zorb::conversation
