#include <vector>

#include "app/conversation/artifacts/artifact_gallery.h"

#include "app/conversation/artifacts/artifact_preview.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/artifact_sheet_view.h"
#include "app/conversation/artifacts/chart_block_view.h"
#include "app/conversation/artifacts/link_previews.h"
#include "app/conversation/artifacts/tool_card_view.h"
#include "app/ui/gallery_badge_pipeline.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using markdown::RawArtifact;
using ui::Node;

namespace {

constexpr const char* kCode =
    "def fibonacci(n):\n    a, b = 0, 1\n    for _ in range(n):\n        yield a\n        a, b = b, a + b\n\n"
    "for value in fibonacci(10):\n    print(value)\n";

Node caption(const std::string& text) {
  return Text(text)
      .font(ui::Font::preferred(ui::TextStyle::caption1))
      .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
      .maxWidth(1e300, ui::Alignment::leading());
}

markdown::ToolUsageItem tool(std::string name, std::string args, std::string id) {
  return {std::move(name), std::move(args), std::move(id), {}};
}

models::WebSearchResult page(std::string url) {
  models::WebSearchResult r;
  r.url = std::move(url);
  return r;
}

models::Post post(std::string id, std::string user) {
  models::Post p;
  p.postId = std::move(id);
  p.profileImageUrl = "https://pictures.example/people/" + user + "_normal.png";
  p.username = std::move(user);
  return p;
}

// The review screen's favicons and avatars: each drawn for its address at
// once (the screen talks to no server).
std::shared_ptr<const ArtifactViewServices> pictureServices() {
  auto services = std::make_shared<ArtifactViewServices>();
  services->faviconOrigin = "https://favicons.example";
  services->loadImage = [pipeline = appui::galleryBadgePipeline(40)](
                            std::string url, std::function<void(std::optional<ui::Image>)> done) {
    auto parsed = foundation::Url::parse(url);
    if (!parsed.ok()) return done(std::nullopt);
    pipeline({.url = *parsed}, [done](Result<ui::Image> picture) {
      done(picture.ok() ? std::optional<ui::Image>(*picture) : std::nullopt);
    });
  };
  return services;
}

}  // namespace

Node artifactBlocksGalleryScreen() {
  auto model = std::make_shared<markdown::MarkdownViewModel>();
  model->toolUsageResults.send({
      {"w1", std::vector{page("https://www.example.com/a"), page("https://news.example.org/b"), page("https://example.com/c")},
       std::nullopt},
      {"v1", std::nullopt, std::vector{post("1", "ada"), post("2", "grace")}},
  });
  model->toolUseCardsExpanded.send(true);
  std::vector<Node> rows{
      caption("Artifact streaming"),
      ArtifactPreview(RawArtifact{"g1", "Fibonacci", "text/python", kCode, true}).id("streaming"),
      caption("Artifact finished"),
      ArtifactPreview(RawArtifact{"g2", "Quarterly report", "text/latex", "\\section{Q1}", false}).id("final"),
      ArtifactPreview(RawArtifact{"g3", "Landing page", "text/html", "<h1>Hi</h1>", false}).id("active"),
      caption("Tool cards"),
      ToolUsageCardView(tool("web_search", R"({"query":"bread"})", "w1")).id("tool-web"),
      ToolUsageCardView(tool("vane_keyword_search", R"({"query":"say \"hi\""})", "v1")).id("tool-posts"),
      ToolUsageCardView(tool("browse_page", R"({"url":"https://www.example.com/page"})", "b1")).id("tool-browse"),
      ToolUsageCardView(tool("code_execution", "{}", "c1")).id("tool-code"),
      caption("Chart streaming"),
      RendererGraphView(false, "{\n  \"type\": \"bar\",\n  \"data\": {\n    \"labels\": [\"A\", \"B\"]\n  }\n}").id("chart"),
      caption("Links"),
      LinkPreviewsView({{"https://www.example.com/a", "Bread and butter"},
                        {"https://news.example.org/b", "How sourdough rises"},
                        {"https://c.example/c", "Flour types"}},
                       2)
          .padding(ui::Edge::horizontal, 16)
          .id("links"),
  };
  Node screen = ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12}, std::move(rows))
                               .padding(ui::EdgeInsets{16, 16, 32, 16}))
                    .background(ui::Color::system(ui::SystemColor::systemBackground))
                    .environmentObject(model)
                    .environment(artifactServicesKey(), pictureServices());
  // The third card shows as the one open in the sheet.
  return screen.onAppear([model] { model->rawArtifactIDWasActivated.send(std::string("g3")); });
}

Node artifactSheetGalleryScreen() {
  auto model = std::make_shared<markdown::MarkdownViewModel>();
  model->rawArtifacts.send({RawArtifact{"s1", "Fibonacci", "text/python", kCode, false}});
  return ArtifactSheetView(model, "s1", true);
}

std::vector<ui::SampleScreen> artifactSampleScreens() {
  return {
      {"artifact-blocks", conversation::artifacts::artifactBlocksGalleryScreen,
       "the rich reply blocks streaming, finished and active at once"},
  };
}

}  // namespace zorb::conversation::artifacts
