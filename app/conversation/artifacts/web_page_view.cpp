/*
 * Runs a web view that is never added as a subview and shows its snapshots in an image view
 * instead. Each load clears firstLoadFinished_, didFinishNavigation sets it and asks for a
 * snapshot, and shouldAllowNavigation reads it to tell the page's own load from later navigations.
 */
#include "app/conversation/artifacts/web_page_view.h"

#include "platform/foundation/url.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::artifacts {

WebPageView::WebPageView() : webView_(std::make_unique<ui::WebView>()), snapshotView_(std::make_shared<ui::ImageView>()) {
  webView_->navigationDelegate = this;
  webView_->setHostView(this);
  addSubview(snapshotView_);
}

WebPageView::~WebPageView() {
  *alive_ = false;
  // The web view holds a raw pointer to this object, so it is cleared before the members are
  // destroyed.
  webView_->navigationDelegate = nullptr;
}

void WebPageView::loadHTML(const std::string& html) {
  if (html_ == html) return;
  html_ = html;
  // Cleared before the load starts, since shouldAllowNavigation would otherwise refuse it as a
  // followed link.
  firstLoadFinished_ = false;
  webView_->loadHTMLString(html);
}

void WebPageView::loadURL(const std::string& url, double timeoutSeconds) {
  firstLoadFinished_ = false;
  webView_->load({url, timeoutSeconds});
}

void WebPageView::didFinishNavigation(ui::WebView& webView) {
  firstLoadFinished_ = true;
  takeSnapshot();
  if (onFinish) onFinish(webView);
}

bool WebPageView::shouldAllowNavigation(ui::WebView&, const std::string& url) {
  if (!firstLoadFinished_) return true;
  refused_.push_back(url);
  auto parsed = foundation::Url::parse(url);
  if (parsed.ok() && (parsed->scheme() == "http" || parsed->scheme() == "https")) {
    // The handler takes precedence over the window; with neither, the link is only recorded.
    if (openURL) {
      openURL(url);
    } else if (ui::Window* w = window()) {
      w->system().openURL(url);
    }
  }
  return false;
}

void WebPageView::takeSnapshot() {
  if (!webView_->hasEngine()) return;
  std::weak_ptr<bool> alive = alive_;
  webView_->takeSnapshot([this, alive](Result<ui::Image> image) {
    // The image may arrive after this view is gone, so the flag is checked before any member is
    // touched.
    auto a = alive.lock();
    if (!a || !*a || !image.ok()) return;
    snapshotView_->setImage(image.value());
    setNeedsLayout();
  });
}

void WebPageView::layoutSubviews() {
  ui::View::layoutSubviews();
  const ui::Rect b = bounds();
  snapshotView_->setFrame(b);
  // An empty size is not passed on, so the web view keeps its previous one.
  if (b.size.width > 0 && b.size.height > 0) webView_->setSize(b.size);
}

}  // namespace zorb::conversation::artifacts
