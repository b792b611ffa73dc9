// MarkdownWebView: a chart block of a reply. While the block streams it is
// 80 points high with a spinner and loads nothing; once the block is
// finished it is 300 points high, and a "chart" block loads the chart page
// ("/chartjs" on the artifact-content origin) once per finished change and,
// after each finished navigation, posts the configuration to the page. The
// configuration travels inside a template literal with every backslash,
// backtick, double quote and interpolation opener escaped, so the page gets
// exactly the text and none of it runs as script. The page answers on the
// handler "chartHandler"; its messages are printed, never shown.
//
// The page is run by `webView()`, the platform's web view; the engine
// behind it delivers navigations to this view (it is the navigation
// delegate) and script messages through `didReceiveScriptMessage` (it is
// the handler of "chartHandler", held weakly). When the page reports its
// drawing ("chart_image"), the view shows a snapshot of the page in place
// of the spinner; without a web engine nothing is drawn.
//
// Lives on the main loop.
//
//   auto chart = MarkdownWebView::make(viewModel, component);
//   chart->webView().finishNavigation();   // posts the configuration
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/web_view.h"

namespace zorb::ui {
class ActivityIndicatorView;
class ImageView;
}

namespace zorb::markdown {

class MarkdownContentViewModel;

class MarkdownWebView : public ui::View,
                        public MarkdownContent,
                        public ui::WebNavigationDelegate,
                        public ui::WebScriptMessageHandler {
 public:
  static constexpr const char* kHandlerName = "chartHandler";

  static std::shared_ptr<MarkdownWebView> make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                               const ViewComponent& component);
  explicit MarkdownWebView(std::shared_ptr<MarkdownContentViewModel> viewModel);
  ~MarkdownWebView() override;
  std::string className() const override { return "MarkdownWebView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  ui::WebView& webView() { return *webView_; }
  const ui::ActivityIndicatorView& spinner() const { return *spinner_; }
  // The page as last drawn; empty until the chart is.
  const ui::ImageView& chartImageView() const { return *chartImageView_; }
  const std::optional<std::string>& pendingChartCode() const { return pendingChartCode_; }

  // The text of `code` made safe inside a JavaScript template literal.
  static std::string escapedForTemplateLiteral(const std::string& code);
  // The object literal posted to the page.
  static std::string chartMessage(const std::string& code, bool dark);

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;
  virtual void loadChart(const std::string& style, const std::string& code, bool isFinished);

  void didFinishNavigation(ui::WebView& webView) override;
  void didFailNavigation(ui::WebView& webView, const Error& error) override;
  // A message from the page: the handler's name and the body as JSON text.
  void didReceiveScriptMessage(const std::string& handlerName, const std::string& bodyJSON);
  void didReceiveScriptMessage(ui::WebView& webView, const std::string& handlerName,
                               const std::string& bodyJSON) override;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  ViewComponent component_{component::WebView{}, 0};
  std::optional<std::string> pendingChartCode_;
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<ui::ImageView> chartImageView_;
  std::unique_ptr<ui::WebView> webView_;
};

}  // namespace zorb::markdown
