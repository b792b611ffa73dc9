// WebView: the stand-in for a web view. There is no web engine here: the
// view records what it is asked to load and which scripts it is asked to
// run, tells its navigation delegate when the owner declares a navigation
// finished, and answers scripts through a responder the owner installs
// (standing in for the page). Script answers arrive later, in request
// order, when the owner calls `answerPendingScripts`, as a real web view
// answers on a later turn of the main loop.
//
// Lives on the main loop. The delegate is not owned and must outlive the
// view's use of it.
//
//   WebView web;
//   web.navigationDelegate = &coordinator;
//   web.scriptResponder = [](const std::string& s) -> std::optional<WebView::ScriptValue> { return "120px"; };
//   web.loadHTMLString("<svg id=svg_content>...</svg>");
//   web.finishNavigation();
//   web.answerPendingScripts();
//   web.load({"https://example.com"});
//   web.finishNavigation("https://example.com/next");  // a followed link
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zorb::ui {

class WebView;

class WebNavigationDelegate {
 public:
  virtual ~WebNavigationDelegate() = default;
  virtual void didFinishNavigation(WebView& webView) = 0;
};

class WebView {
 public:
  // A script's result: a string, a number or a Boolean; absent for
  // undefined, null, objects and script errors.
  using ScriptValue = std::variant<std::string, double, bool>;
  using ScriptCompletion = std::function<void(std::optional<ScriptValue>)>;

  WebNavigationDelegate* navigationDelegate = nullptr;
  // The page's answer to a script; absent answers nothing.
  std::function<std::optional<ScriptValue>(const std::string& script)> scriptResponder;

  void loadHTMLString(std::string html, std::string baseURL = {}) { loads_.push_back({std::move(html), std::move(baseURL)}); }

  // A page asked for by address.
  struct URLRequest {
    std::string url;
    double timeoutSeconds = 60;
    bool operator==(const URLRequest&) const = default;
  };
  void load(URLRequest request) { requests_.push_back(std::move(request)); }
  const std::vector<URLRequest>& requests() const { return requests_; }
  // The address of the page shown, once a navigation has finished with one.
  const std::optional<std::string>& url() const { return url_; }

  // Runs `script`; `completion` (may be null) receives its result later.
  void evaluateJavaScript(std::string script, ScriptCompletion completion = nullptr) {
    scripts_.push_back(script);
    pending_.push_back({std::move(script), std::move(completion)});
  }

  // The page has finished loading: the delegate is told.
  void finishNavigation() {
    if (navigationDelegate) navigationDelegate->didFinishNavigation(*this);
  }
  // A navigation to `url` (a followed link, a redirect, the first load)
  // has finished; absent leaves the current address as it was.
  void finishNavigation(std::optional<std::string> url) {
    if (url) url_ = std::move(url);
    finishNavigation();
  }

  // Answers every script asked so far, in order (scripts asked meanwhile
  // wait for the next call).
  void answerPendingScripts() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [script, completion] : pending) {
      std::optional<ScriptValue> result = scriptResponder ? scriptResponder(script) : std::nullopt;
      if (completion) completion(std::move(result));
    }
  }

  struct Load {
    std::string html;
    std::string baseURL;
  };
  const std::vector<Load>& loads() const { return loads_; }
  // Every script asked, in order.
  const std::vector<std::string>& scripts() const { return scripts_; }

 private:
  std::vector<Load> loads_;
  std::vector<URLRequest> requests_;
  std::optional<std::string> url_;
  std::vector<std::string> scripts_;
  std::vector<std::pair<std::string, ScriptCompletion>> pending_;
};

}  // namespace zorb::ui
