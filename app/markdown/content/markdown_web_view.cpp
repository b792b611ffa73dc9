/*
 * Shows a chart block by loading a page in a web view and displaying a picture of it. loadChart
 * starts the page and stores the configuration in pendingChartCode_; didFinishNavigation posts it;
 * the page's chart_image message then triggers a snapshot that fills the image view. Each step
 * depends on the callback of the one before, so the spinner, which stops when loading starts, says
 * nothing about whether the chart has been drawn.
 */
#include "app/markdown/content/markdown_web_view.h"

#include <nlohmann/json.hpp>

#include "app/markdown/content/markdown_content_view_model.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/image_view.h"

namespace zorb::markdown {

std::shared_ptr<MarkdownWebView> MarkdownWebView::make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                       const ViewComponent& component) {
  auto view = std::make_shared<MarkdownWebView>(std::move(viewModel));
  if (const auto* block = std::get_if<component::WebView>(&component.content)) {
    view->component_ = component;
    view->loadChart(block->style, block->code, block->isFinished);
  }
  // Registration needs a shared pointer to the view, so it happens here and not in the
  // constructor. It also runs when the component is no web block, so a later update can still load
  // a chart.
  view->webView_->addScriptMessageHandler(std::static_pointer_cast<ui::WebScriptMessageHandler>(view), kHandlerName);
  return view;
}

MarkdownWebView::MarkdownWebView(std::shared_ptr<MarkdownContentViewModel> viewModel)
    : markdownContentViewModel(std::move(viewModel)),
      backgroundView_(ui::View::make()),
      spinner_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)),
      chartImageView_(std::make_shared<ui::ImageView>()),
      webView_(std::make_unique<ui::WebView>()) {
  backgroundView_->setBackgroundColor(
      ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white()).withAlphaComponent(0.05));
  backgroundView_->layer().cornerRadius = 8;
  backgroundView_->setClipsToBounds(true);
  // Subview order sets the stacking: background, then chart picture, then spinner. The web view is
  // not added as a subview; it only gets this view as its host.
  addSubview(backgroundView_);
  webView_->navigationDelegate = this;
  webView_->setHostView(this);
  chartImageView_->layer().cornerRadius = 8;
  chartImageView_->setClipsToBounds(true);
  addSubview(chartImageView_);
  addSubview(spinner_);
}

// The delegate is a raw pointer to this view, so it is cleared before the members are destroyed
// and the web view cannot call back into a half-destroyed object.
MarkdownWebView::~MarkdownWebView() { webView_->navigationDelegate = nullptr; }

void MarkdownWebView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* now = std::get_if<component::WebView>(&component.content);
  if (!now) return;
  const auto* held = std::get_if<component::WebView>(&component_.content);
  // Updates that change nothing are dropped; without this, each repeat for a finished chart would
  // load the page again.
  if (held && held->style == now->style && held->code == now->code && held->isFinished == now->isFinished) return;
  component_ = component;
  loadChart(now->style, now->code, now->isFinished);
}

void MarkdownWebView::loadChart(const std::string& style, const std::string& code, bool isFinished) {
  if (!isFinished) {
    // Drops the picture of an earlier chart, so that it does not show under the spinner while new
    // code streams in.
    chartImageView_->setImage(std::nullopt);
    spinner_->startAnimating();
    return;
  }
  spinner_->stopAnimating();
  // A finished block of another style stops the spinner and loads nothing.
  if (style != "chart") return;
  webView_->load({markdownContentViewModel->services().artifactContentOrigin + "/chartjs", 60});
  pendingChartCode_ = code;
}

// Escapes in a single pass, so added backslashes are not escaped again. The text a${b} becomes
// a\${b}, while $5 stays as it is because no brace follows the dollar sign.
std::string MarkdownWebView::escapedForTemplateLiteral(const std::string& code) {
  std::string out;
  out.reserve(code.size() + 16);
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\\' || c == '`' || c == '"' || (c == '$' && i + 1 < code.size() && code[i + 1] == '{')) out += '\\';
    out += c;
  }
  return out;
}

// Builds a JavaScript object literal and not JSON: the configuration sits between backticks, so
// its line breaks need no escaping. It has to be evaluated as script, not parsed.
std::string MarkdownWebView::chartMessage(const std::string& code, bool dark) {
  return std::string("{\n") + "    \"type\": \"chartjs\",\n" + "    \"chartJSConfig\": `" + escapedForTemplateLiteral(code) +
         "`,\n" + "    \"isDarkTheme\": " + (dark ? "true" : "false") + ",\n" + "    \"backgroundColor\": \"" +
         (dark ? "#1C2526" : "#FFFFFF") + "\",\n" + "    \"isMobileClient\": true\n" + "}";
}

void MarkdownWebView::didFinishNavigation(ui::WebView& webView) {
  // A navigation can finish before any chart was requested, and then there is nothing to post. The
  // code is kept after posting, so a reloaded page gets it again. The theme is read here, at the
  // moment of posting.
  if (!pendingChartCode_) return;
  const std::string script = "window.postMessage(" + chartMessage(*pendingChartCode_, traitCollection().isDark()) + ", '*')";
  webView.evaluateJavaScript(script);
}

void MarkdownWebView::didFailNavigation(ui::WebView& webView, const Error& error) {
  (void)webView;
  markdownContentViewModel->services().printLine("Chart page failed to load: " + error.describe());
}

void MarkdownWebView::didReceiveScriptMessage(ui::WebView& webView, const std::string& handlerName,
                                              const std::string& bodyJSON) {
  (void)webView;
  didReceiveScriptMessage(handlerName, bodyJSON);
}

void MarkdownWebView::didReceiveScriptMessage(const std::string& handlerName, const std::string& bodyJSON) {
  if (handlerName != kHandlerName) return;
  const MarkdownContentServices& services = markdownContentViewModel->services();
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // ends in the same branch as a body without a string type.
  nlohmann::json body = nlohmann::json::parse(bodyJSON, nullptr, /*allow_exceptions=*/false);
  if (!body.is_object() || !body.contains("type") || !body["type"].is_string()) {
    services.printLine("Unexpected message body: " + bodyJSON);
    return;
  }
  const std::string type = body["type"].get<std::string>();
  if (type == "on_load") {
    services.printLine("Chart iframe loaded");
  } else if (type == "chart_image") {
    // The data string only has to be present; its content is not used, as the picture comes from
    // the web view's own snapshot.
    if (body.contains("data") && body["data"].is_string()) {
      services.printLine("Received chart image");
      // The page has drawn: show it as it looks now.
      std::weak_ptr<View> weak = sharedSelf();
      // The result may arrive after the view is gone, hence the weak pointer. A failed snapshot
      // leaves the image view as it was.
      webView_->takeSnapshot([weak](Result<ui::Image> image) {
        auto self = std::static_pointer_cast<MarkdownWebView>(weak.lock());
        if (!self || !image) return;
        self->chartImageView_->setImage(std::move(*image));
      });
    }
  } else if (type == "on_fail") {
    services.printLine("Chart load failed");
  } else if (type == "on_unload") {
    services.printLine("Chart iframe being removed");
  } else {
    services.printLine("Unknown message type: " + type);
  }
}

ui::Size MarkdownWebView::sizeThatFits(ui::Size size) const {
  // The height follows the held component, which update stores before loading; the offered height
  // is ignored.
  const auto* block = std::get_if<component::WebView>(&component_.content);
  return {size.width, block && !block->isFinished ? 80.0 : 300.0};
}

void MarkdownWebView::layoutSubviews() {
  View::layoutSubviews();
  backgroundView_->setFrame({0, 0, bounds().width(), bounds().height()});
  chartImageView_->setFrame({0, 0, bounds().width(), bounds().height()});
  // The page gets the same size as the image view, so the snapshot fills its frame without being
  // stretched.
  webView_->setSize({bounds().width(), bounds().height()});
  spinner_->setCenter({bounds().width() / 2, bounds().height() / 2});
}

}  // namespace zorb::markdown
