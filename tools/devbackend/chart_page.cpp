/*
 * Puts a script bundle into an HTML template and serves the result on one route. Both files are
 * read when the route is added; the handler keeps that outcome, page or error, and answers each
 * request from it.
 */
#include "tools/devbackend/chart_page.h"

#include <cstdlib>

#include "platform/foundation/file_utils.h"

namespace zorb::devbackend {
namespace {

constexpr std::string_view kBundleMarker = "/*CHART_BUNDLE*/";
// 8 MiB, applied to each file on its own.
constexpr std::size_t kMaxFileBytes = 8u << 20;

}  // namespace

std::filesystem::path javaScriptBundleFolder() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("ZORB_JS_DIR"); dir && *dir) return dir;
  return ZORB_JS_BUNDLE_DIR;
}

Result<std::string> chartPageHtml(const std::filesystem::path& bundleFolder) {
  auto page = foundation::readRegularFile(bundleFolder / "chart_page.html", kMaxFileBytes);
  if (!page) return page.error();
  auto bundle = foundation::readRegularFile(bundleFolder / "chartjs.js", kMaxFileBytes);
  if (!bundle) return bundle.error();
  const auto marker = page->find(kBundleMarker);
  if (marker == std::string::npos) return Error("chart", "chart_page.html has no bundle marker");
  // The bundle sits inside a <script> element: a closing tag in it would end
  // the element early.
  if (bundle->find("</script") != std::string::npos) return Error("chart", "chartjs.js contains a closing script tag");
  // Only the first marker is replaced, and the inserted bundle is not searched again.
  page->replace(marker, kBundleMarker.size(), *bundle);
  return std::move(*page);
}

void serveChartPage(DevWebServer& web, const std::filesystem::path& bundleFolder) {
  auto page = chartPageHtml(bundleFolder);
  web.route("/chartjs", [page](const DevWebServer::Request&) -> DevWebServer::Response {
    if (!page) return {500, "text/plain", "chart page unavailable: " + page.error().describe()};
    return {200, "text/html; charset=utf-8", *page};
  });
}

}  // namespace zorb::devbackend
