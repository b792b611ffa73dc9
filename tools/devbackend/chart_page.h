// The chart page of the artifact-content host: "/chartjs" on the development
// web server, a page with the chart library inlined that draws the chart
// configuration the app posts to it (js/src/chart_page.html).
//
// Threading: call before the server starts or from its thread.
//
//   serveChartPage(web);              // bundles from the build
//   serveChartPage(web, "/opt/js");   // or from a folder of one's own
#pragma once

#include <filesystem>

#include "platform/runtime/result.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

// The folder of the built JavaScript bundles: $ZORB_JS_DIR when set, else
// the build's.
std::filesystem::path javaScriptBundleFolder();

// The page, from "chart_page.html" and "chartjs.js" in `bundleFolder`.
Result<std::string> chartPageHtml(const std::filesystem::path& bundleFolder);

// Routes "/chartjs" to the page (read once, now); when the files are
// missing the route answers 500 naming them.
void serveChartPage(DevWebServer& web, const std::filesystem::path& bundleFolder = javaScriptBundleFolder());

}  // namespace zorb::devbackend
