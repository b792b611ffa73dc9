// WebView (the in-app one): a web page shown as a sheet with a close button
// and, in a bottom bar, a button that hands the page shown to the system
// browser. The page follows its own links; the browser button always opens
// the address of the last finished navigation, starting with the one the
// view was made with. Failed loads show whatever the web view shows.
//
// WebPageView is the web view in the view tree (the platform's web view
// representable): made once, loading its address with a 60-second time-out,
// with a navigation delegate that writes each finished navigation's address
// back through the binding. Later binding changes do not reload.
//
// Built and run on the main loop.
//
//   presentInAppWebView(*controller, "https://zorb.app/terms");
#pragma once

#include <memory>
#include <string>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/web_view.h"

namespace zorb::appui {

class WebPageView : public ui::View, public ui::WebNavigationDelegate {
 public:
  explicit WebPageView(ui::Binding<std::string> url);
  std::string className() const override { return "WebPageView"; }
  ui::WebView& webView() { return web_; }
  void didFinishNavigation(ui::WebView& webView) override;

 private:
  ui::Binding<std::string> url_;
  ui::WebView web_;
};

ui::Node InAppWebView(std::string url);

// Presents the web view as a sheet with a corner radius of 40 on
// `presenter`; the close button dismisses it.
void presentInAppWebView(ui::ViewController& presenter, std::string url);

}  // namespace zorb::appui
