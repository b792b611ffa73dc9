// WebPageView: a page of the app's own making (an HTML artifact, an SVG
// drawing, the chart page) in the platform's web view, shown as the page's
// snapshot once each navigation finishes. The page stays on what it was
// given: once its first load has finished, every navigation it starts is
// refused, and an http or https link it follows is handed to the URL
// opener instead (anything else is dropped). Without a web engine nothing
// is drawn.
//
// Lives on the main loop.
//
//   auto page = std::make_shared<WebPageView>(WebPageView::Mode::artifact);
//   page->loadHTML("<h1>Hi</h1>");
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/image_view.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/web_view.h"

namespace zorb::conversation::artifacts {

class WebPageView : public ui::View, public ui::WebNavigationDelegate {
 public:
  WebPageView();
  ~WebPageView() override;
  std::string className() const override { return "WebPageView"; }

  ui::WebView& webView() { return *webView_; }
  // Loads `html` with no base address (again each time it changes).
  void loadHTML(const std::string& html);
  void loadURL(const std::string& url, double timeoutSeconds);
  const std::optional<std::string>& loadedHTML() const { return html_; }

  // Each finished navigation, after the snapshot is asked for.
  std::function<void(ui::WebView&)> onFinish;
  // Where a refused http(s) link goes; the window's URL opener when empty.
  std::function<void(const std::string&)> openURL;
  // The links refused so far, in order.
  const std::vector<std::string>& refusedNavigations() const { return refused_; }
  // The last snapshot of the page.
  const std::optional<ui::Image>& snapshot() const { return snapshotView_->image(); }

  void didFinishNavigation(ui::WebView& webView) override;
  bool shouldAllowNavigation(ui::WebView& webView, const std::string& url) override;

  void layoutSubviews() override;

 private:
  void takeSnapshot();

  std::unique_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::ImageView> snapshotView_;
  std::optional<std::string> html_;
  bool firstLoadFinished_ = false;
  std::vector<std::string> refused_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::conversation::artifacts
