// The chart block of a reply (RendererGraphView): while its fence streams, a
// spinning ring with the chart's lines scrolling behind it over the blurred
// circles; once complete, the chart page ("/chartjs" on the artifact-content
// host) in the web view, to which the configuration is posted after every
// finished navigation. The page shows 0.5 s after it loaded; until then the
// app's logo stands in its place. ChartViewModel hears the page's messages
// on "chartHandler" and prints them; they change nothing.
//
// Nodes and the model live on the main loop.
//
//   Node chart = RendererGraphView(true, config);
#pragma once

#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/web_view.h"

namespace zorb::conversation::artifacts {

class ChartViewModel : public ui::ObservableObject, public ui::WebScriptMessageHandler {
 public:
  static constexpr const char* kHandlerName = "chartHandler";
  bool loaded = false;

  void didReceiveScriptMessage(ui::WebView& webView, const std::string& name, const std::string& bodyJSON) override;
  // The lines one page message prints (also printed to standard error).
  static std::vector<std::string> linesFor(const std::string& name, const std::string& bodyJSON);
};

// The script that posts the chart to the page.
std::string chartPostScript(const std::string& chartString, bool dark);

ui::Node RendererGraphView(bool isComplete, std::string chartString);

}  // namespace zorb::conversation::artifacts
