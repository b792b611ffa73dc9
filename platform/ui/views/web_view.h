// WebView: a web page held by a view of the app.
//
// Two modes:
//  - engine: when the program has installed an engine factory
//    (`setEngineFactory`), each web view made afterwards loads and runs real
//    pages; its navigation delegate hears finished and failed navigations
//    and decides where the page may go, named script-message handlers (held
//    weakly) hear what the page posts, scripts answer with their value or
//    their error, and `takeSnapshot` gives the page as an image.
//  - recording (no factory, or `WebView(WebView::recording)`): there is no
//    page. The view records what it is asked to load and which scripts it is
//    asked to run, tells its navigation delegate when the owner declares a
//    navigation finished, answers scripts through a responder the owner
//    installs (standing in for the page) later, in request order, when the
//    owner calls `answerPendingScripts`, and delivers messages the owner
//    posts with `postScriptMessage`.
// Both modes record loads, requests and scripts.
//
// Lives on the main loop. The delegate is not owned and must outlive the
// view's use of it.
//
//   WebView web;
//   web.navigationDelegate = &coordinator;
//   web.addScriptMessageHandler(handler, "chartHandler");
//   web.load({"https://example.com/chartjs"});
//   // recording mode only:
//   web.scriptResponder = [](const std::string& s) -> std::optional<WebView::ScriptValue> { return "120px"; };
//   web.finishNavigation("https://example.com/next");  // a followed link
//   web.answerPendingScripts();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/views/web_view_engine.h"

namespace zorb::ui {

class WebView;

class WebNavigationDelegate {
 public:
  virtual ~WebNavigationDelegate() = default;
  virtual void didFinishNavigation(WebView& webView) = 0;
  // A navigation that could not finish (unreachable, refused, timed out).
  virtual void didFailNavigation(WebView& webView, const Error& error) {
    (void)webView;
    (void)error;
  }
  // Whether the page may go to `url` (links, redirects, scripts); every
  // navigation goes ahead unless a delegate says otherwise.
  virtual bool shouldAllowNavigation(WebView& webView, const std::string& url) {
    (void)webView;
    (void)url;
    return true;
  }
};

class WebScriptMessageHandler {
 public:
  virtual ~WebScriptMessageHandler() = default;
  // The page posted `bodyJSON` (the message as JSON text) to `name`.
  virtual void didReceiveScriptMessage(WebView& webView, const std::string& name, const std::string& bodyJSON) = 0;
};

class WebView {
 public:
  using ScriptValue = WebScriptValue;
  // The value, absent for undefined, null, objects and script errors.
  using ScriptCompletion = std::function<void(std::optional<ScriptValue>)>;
  // The value, or the script's error.
  using ScriptResultCompletion = std::function<void(Result<std::optional<ScriptValue>>)>;

  struct RecordingMode {};
  static constexpr RecordingMode recording{};

  // Every web view made after this call gets an engine from `factory`;
  // an empty factory goes back to recording. Call on the main loop.
  static void setEngineFactory(WebViewEngineFactory factory);
  static bool hasEngineFactory();

  WebView();
  explicit WebView(RecordingMode);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  bool hasEngine() const { return engine_ != nullptr; }

  WebNavigationDelegate* navigationDelegate = nullptr;
  // Recording mode: the page's answer to a script; absent answers nothing.
  std::function<std::optional<ScriptValue>(const std::string& script)> scriptResponder;

  void loadHTMLString(std::string html, std::string baseURL = {});

  // A page asked for by address.
  struct URLRequest {
    std::string url;
    double timeoutSeconds = 60;
    bool operator==(const URLRequest&) const = default;
  };
  void load(URLRequest request);
  const std::vector<URLRequest>& requests() const { return requests_; }
  // The address of the page shown, once a navigation has finished with one.
  const std::optional<std::string>& url() const { return url_; }

  // Runs `script`; `completion` (may be null) receives its result later.
  void evaluateJavaScript(std::string script, ScriptCompletion completion = nullptr);
  void evaluateJavaScript(std::string script, ScriptResultCompletion completion);

  // Messages the page posts to `window.webkit.messageHandlers[name]` go to
  // `handler` while it lives; adding a name again replaces its handler.
  void addScriptMessageHandler(std::weak_ptr<WebScriptMessageHandler> handler, std::string name);
  void removeScriptMessageHandler(const std::string& name);

  // The page's viewport, in points (engine mode).
  void setSize(Size size);
  // The view that shows the page in its bounds: the web view's owner,
  // which outlives it (engine mode).
  void setHostView(View* view);
  // The visible page as an image; an error in recording mode.
  void takeSnapshot(std::function<void(Result<Image>)> completion);

  // Recording mode: the page has finished loading: the delegate is told.
  void finishNavigation();
  // Recording mode: a navigation to `url` (a followed link, a redirect, the
  // first load) has finished; absent leaves the current address as it was.
  void finishNavigation(std::optional<std::string> url);
  // Recording mode: answers every script asked so far, in order (scripts
  // asked meanwhile wait for the next call).
  void answerPendingScripts();
  // Recording mode: the page posts `bodyJSON` to the handler `name`.
  void postScriptMessage(const std::string& name, const std::string& bodyJSON);

  struct Load {
    std::string html;
    std::string baseURL;
  };
  const std::vector<Load>& loads() const { return loads_; }
  // Every script asked, in order.
  const std::vector<std::string>& scripts() const { return scripts_; }

 private:
  class EngineClient;
  void deliverScriptMessage(const std::string& name, const std::string& bodyJSON);

  std::vector<Load> loads_;
  std::vector<URLRequest> requests_;
  std::optional<std::string> url_;
  std::vector<std::string> scripts_;
  std::vector<std::pair<std::string, ScriptResultCompletion>> pending_;
  std::map<std::string, std::weak_ptr<WebScriptMessageHandler>> handlers_;
  std::shared_ptr<EngineClient> client_;
  std::unique_ptr<WebViewEngine> engine_;
};

}  // namespace zorb::ui
