// ArtifactViewServices: what the artifact, chart, link and tool-card views
// use of the app around them: the code and markdown views, the code runner
// and temporary folder of the LaTeX preview, the outside addresses (the
// artifact-content host of the chart page, the favicon service, the forum
// domain of link cards, the social network's web origin), the main loop for
// their tasks, the sources sheet's request subject, the image loader and
// the feature gates. The app places one in the environment of a reply's
// views; a view without one draws with the plain fallbacks (monospaced
// text for code, plain text for markdown) and sends nothing.
//
// Plain value; main loop.
//
//   Node reply = content.environment(artifactServicesKey(), services);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversation/artifacts/latex_pdf_loader.h"
#include "app/markdown/feature_gate.h"
#include "app/models/post.h"
#include "app/models/web_search_result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::runtime {
class MainLoop;
}

namespace zorb::conversation::artifacts {

// A request to show the sources sheet (pages on segment 0, posts on 1).
struct SourcesRequest {
  std::string id;
  std::vector<models::WebSearchResult> webResults;
  std::vector<models::Post> posts;
  int selectedSegment = 0;
  bool isCollapsible = false;
};

struct ArtifactViewServices {
  std::function<ui::Node(std::optional<std::string> language, std::string code)> codeView;
  std::function<ui::Node(std::string markdown)> markdownView;
  LatexPdfServices latex;
  runtime::MainLoop* loop = nullptr;
  // "https://host:port", no trailing slash.
  std::string artifactContentOrigin;
  std::string faviconOrigin;
  std::string forumDomain = "reddit.com";
  std::string socialWebOrigin = "https://x.com";
  std::function<void(SourcesRequest)> openSources;
  // Loads a picture; the callback runs on the main loop (never, or with
  // nothing, when it fails).
  std::function<void(std::string url, std::function<void(std::optional<ui::Image>)>)> loadImage;
  markdown::FeatureGate gate;
  // The link-metadata fetch's time-out and body cap.
  double linkTimeoutSeconds = 15;
  std::size_t linkBodyCap = 2 * 1024 * 1024;
};

const ui::EnvironmentKey<std::shared_ptr<const ArtifactViewServices>>& artifactServicesKey();

// The services of views whose environment has none (sheets the reply cells
// open); the app sets them once at start-up. Main loop.
void setAppArtifactServices(std::shared_ptr<const ArtifactViewServices> services);
// The environment's services, else the app's.
std::shared_ptr<const ArtifactViewServices> artifactServicesIn(const ui::BuildContext& ctx);

}  // namespace zorb::conversation::artifacts
