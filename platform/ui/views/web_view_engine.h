// WebViewEngine: a web engine behind a WebView. Without one a WebView only
// records what it is asked (see web_view.h); the program installs a factory
// (`WebView::setEngineFactory`) to give every web view made after it a real
// engine.
//
// The engine runs pages wherever it likes, but calls its client and every
// completion on the main loop, and never after the client is gone (it holds
// the client weakly).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/result.h"
#include "platform/ui/core/size.h"
#include "platform/ui/core/image.h"

namespace zorb::ui {

class View;

// A script's result: a string, a number or a Boolean; absent for undefined,
// null and objects.
using WebScriptValue = std::variant<std::string, double, bool>;

// What the engine tells the web view it serves. Called on the main loop.
class WebViewEngineClient {
 public:
  virtual ~WebViewEngineClient() = default;
  // A navigation finished; `url` is the page's address.
  virtual void engineDidFinishNavigation(std::string url) = 0;
  virtual void engineDidFailNavigation(Error error) = 0;
  // May the page go to `url`? `decide` is called once, on the main loop.
  virtual void engineDecidePolicy(std::string url, std::function<void(bool allow)> decide) = 0;
  // The page posted `bodyJSON` to the handler `name`.
  virtual void engineDidReceiveScriptMessage(std::string name, std::string bodyJSON) = 0;
};

class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;
  virtual void loadURL(const std::string& url, double timeoutSeconds) = 0;
  virtual void loadHTML(const std::string& html, const std::string& baseURL) = 0;
  virtual void evaluateJavaScript(const std::string& script,
                                  std::function<void(Result<std::optional<WebScriptValue>>)> completion) = 0;
  virtual void addScriptMessageHandler(const std::string& name) = 0;
  virtual void removeScriptMessageHandler(const std::string& name) = 0;
  // The page's viewport, in points.
  virtual void setSize(Size size) = 0;
  // The visible page as an image.
  virtual void takeSnapshot(std::function<void(Result<Image>)> completion) = 0;
  // The view that shows the page in its bounds (null: none). An engine
  // that draws pages inside the window follows its frame; others ignore it.
  virtual void setHostView(View* view) { (void)view; }
};

// May give no engine (the engine cannot run here): the web view records.
using WebViewEngineFactory = std::function<std::unique_ptr<WebViewEngine>(std::weak_ptr<WebViewEngineClient>)>;

}  // namespace zorb::ui
