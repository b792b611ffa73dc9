#include "app/conversation/artifacts/chart_block_view.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/conversation/artifacts/artifact_code_animation_view.h"
#include "app/conversation/artifacts/artifact_services.h"
#include "app/conversation/artifacts/preview_decorations.h"
#include "app/conversation/artifacts/view_support.h"
#include "app/conversation/artifacts/web_page_view.h"
#include "app/markdown/content/markdown_web_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

using namespace ui::nodes;
using ui::Node;

std::vector<std::string> ChartViewModel::linesFor(const std::string& name, const std::string& bodyJSON) {
  std::vector<std::string> lines{"did receive! " + name + " " + bodyJSON};
  if (name != kHandlerName) return lines;
  nlohmann::json body = nlohmann::json::parse(bodyJSON, nullptr, false);
  if (!body.is_object() || !body.contains("type") || !body["type"].is_string()) return lines;
  const std::string type = body["type"].get<std::string>();
  if (type == "on_load") {
    lines.push_back("Iframe loaded");
  } else if (type == "chart_image") {
    if (body.contains("data") && body["data"].is_string()) lines.push_back("Chart image received");
  } else if (type == "on_fail") {
    lines.push_back("Chart load failed");
  } else if (type == "on_unload") {
    lines.push_back("Iframe about to be removed");
  } else {
    lines.push_back("Unknown message type: " + type);
  }
  return lines;
}

void ChartViewModel::didReceiveScriptMessage(ui::WebView&, const std::string& name, const std::string& bodyJSON) {
  for (const std::string& line : linesFor(name, bodyJSON)) std::cerr << line << std::endl;
}

std::string chartPostScript(const std::string& chartString, bool dark) {
  return "window.postMessage(" + markdown::MarkdownWebView::chartMessage(chartString, dark) + ", '*')";
}

Node RendererGraphView(bool isComplete, std::string chartString) {
  return Component([isComplete, chartString](ui::BuildContext& ctx) -> Node {
    auto model = ctx.state<std::shared_ptr<ChartViewModel>>(std::make_shared<ChartViewModel>()).get();
    ctx.observe(model);
    auto services = artifactServicesIn(ctx);
    const bool dark = ctx.traits().isDark();
    ui::Timeline* timeline = ctx.window() ? &ctx.window()->timeline() : nullptr;
    Node content;
    if (isComplete) {
      const std::string origin = services ? services->artifactContentOrigin : std::string();
      std::weak_ptr<ChartViewModel> weak = model;
      Node page = Hosted(
          [origin, chartString, dark, weak, timeline] {
            auto view = std::make_shared<WebPageView>();
            if (auto m = weak.lock()) view->webView().addScriptMessageHandler(m, ChartViewModel::kHandlerName);
            // Sent with the scheme the chart had when the page loaded.
            view->onFinish = [chartString, dark, weak, timeline](ui::WebView& web) {
              web.evaluateJavaScript(chartPostScript(chartString, dark));
              auto reveal = [weak] {
                if (auto m = weak.lock(); m && !m->loaded) {
                  ui::withAnimation(spring(0.3), [&] {
                    m->loaded = true;
                    m->objectWillChange();
                  });
                }
              };
              if (timeline) {
                timeline->post(0.5, reveal);
              } else {
                reveal();
              }
            };
            if (!origin.empty()) view->loadURL(origin + "/chartjs", 60);
            return view;
          },
          [](ui::View&) {});
      content = page.opacity(model->loaded ? 1 : 0)
                    .overlay(model->loaded ? EmptyNode()
                                           : ImageNode(ui::Image::named("ZorbLogo", {48, 48}))
                                                 .resizable()
                                                 .frame(48, 48)
                                                 .opacity(0.5))
                    .frame(std::nullopt, 300)
                    .id("complete");
    } else {
      content = HStack({CircleProgressView(3).frame(26, 26)})
                    .padding(ui::Edge::horizontal, 16)
                    .padding(ui::Edge::vertical, 12)
                    .maxWidth(1e300, ui::Alignment::leading())
                    .background(LinesAnimationViewWrapper(true, chartString).padding(ui::Edge::leading, 52))
                    .id("streaming");
    }
    const ui::ShapeSpec card{ui::ShapeKind::roundedRectangle, 16, true};
    return VStack({content})
        .background(AnimatedBlurredCircles().clipShape(card).opacity(isComplete ? 0 : 1))
        .clipShape(card)
        .overlay(appui::StrokeBorder::standard(card))
        .animation(spring(0.3), isComplete)
        .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.9)));
  });
}

}  // namespace zorb::conversation::artifacts
