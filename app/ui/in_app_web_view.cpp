/*
 * One string state ties the sheet together: the page view writes finished addresses into it
 * through a binding, and the browser button reads it when pressed. The button also needs the
 * page's window to reach the system, so the page view is shared with it through a weak pointer in
 * a second state. Closing goes through the dismiss action that the presenting function puts in the
 * environment.
 */
#include "app/ui/in_app_web_view.h"

#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

WebPageView::WebPageView(ui::Binding<std::string> url) : ui::View(ui::Rect{}), url_(std::move(url)) {
  web_.navigationDelegate = this;
  web_.setHostView(this);
  web_.load({url_.get(), 60});
}

void WebPageView::didFinishNavigation(ui::WebView& webView) {
  // A navigation that ends without an address leaves the last known one in place.
  if (webView.url()) url_.set(*webView.url());
}

ui::Node InAppWebView(std::string url) {
  return Component([url](ui::BuildContext& ctx) {
    auto current = ctx.state<std::string>(url);
    // The page view, for the window that opens the browser.
    auto pageView = ctx.state<std::shared_ptr<std::weak_ptr<WebPageView>>>(std::make_shared<std::weak_ptr<WebPageView>>()).get();
    ui::Node page = Hosted([binding = current.binding(), pageView] {
                      // The button's closure holds the same cell, so it finds the page view
                      // although that is made later; the weak pointer in the cell does not keep
                      // the page alive.
                      auto view = std::make_shared<WebPageView>(binding);
                      *pageView = view;
                      return view;
                    }).accessibilityIdentifier("webPage");
    ui::Node safari = Button(ImageNode(ui::Image::systemNamed("safari")),
                             [current, pageView] {
                               auto view = pageView->lock();
                               // The press does nothing if the page view is gone or is in no
                               // window.
                               if (ui::Window* w = view ? view->window() : nullptr) w->system().openURL(current.get());
                             })
                          .accessibilityIdentifier("openInBrowser");
    ui::Node bottomBar = HStack({Spacer(), safari}).padding(ui::Edge::horizontal, 16).frame(std::nullopt, 44);
    return toolbarDismissButton(VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0},
                                       {ColorNode(ui::Color::clear()).frame(std::nullopt, 44), page, bottomBar}),
                                ToolbarPlacement::primaryAction);
  });
}

void presentInAppWebView(ui::ViewController& presenter, std::string url) {
  auto sheet = std::make_shared<ui::HostingController>();
  // The sheet holds the tree that holds this closure, so a strong pointer here would form a cycle
  // and the sheet would never be freed.
  std::weak_ptr<ui::ViewController> weak = sheet;
  sheet->setRoot(InAppWebView(std::move(url))
                     .environment(PresentationEnvironment::dismiss(), std::function<void()>([weak] {
                                    if (auto s = weak.lock()) s->dismiss(true);
                                  })));
  sheet->sheetPresentationController().preferredCornerRadius = 40;
  presenter.present(sheet, true);
}

}  // namespace zorb::appui
