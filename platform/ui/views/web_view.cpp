/*
 * Passes loads, scripts and message handlers to a web engine when there is one, and keeps records
 * that let the owner play the page when there is none. Whether `engine_` is null decides the mode
 * in each method. Engine events come back through a client object holding a plain pointer to the
 * view, and script messages from either mode meet in one delivery method.
 */
#include "platform/ui/views/web_view.h"

namespace zorb::ui {
namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation.
WebViewEngineFactory& engineFactory() {
  static WebViewEngineFactory factory;
  return factory;
}

}  // namespace

// Forwards the engine's events to the view while it lives; the view cuts
// the link when it goes, so late events fall on nothing.
class WebView::EngineClient final : public WebViewEngineClient {
 public:
  explicit EngineClient(WebView* view) : view_(view) {}
  void detach() { view_ = nullptr; }

  void engineDidFinishNavigation(std::string url) override {
    if (!view_) return;
    // Set before the delegate is told, so it reads the new address from the view.
    view_->url_ = std::move(url);
    if (view_->navigationDelegate) view_->navigationDelegate->didFinishNavigation(*view_);
  }
  void engineDidFailNavigation(Error error) override {
    if (view_ && view_->navigationDelegate) view_->navigationDelegate->didFailNavigation(*view_, error);
  }
  void engineDecidePolicy(std::string url, std::function<void(bool)> decide) override {
    const bool allow = !view_ || !view_->navigationDelegate ||
                       view_->navigationDelegate->shouldAllowNavigation(*view_, url);
    // `view_` is tested again because the delegate may have destroyed the view while answering.
    // With the view already gone, `allow` is true but the answer is still no.
    decide(allow && view_ != nullptr);
  }
  void engineDidReceiveScriptMessage(std::string name, std::string bodyJSON) override {
    if (view_) view_->deliverScriptMessage(name, bodyJSON);
  }

 private:
  WebView* view_;
};

void WebView::setEngineFactory(WebViewEngineFactory factory) { engineFactory() = std::move(factory); }

bool WebView::hasEngineFactory() { return static_cast<bool>(engineFactory()); }

WebView::WebView() {
  if (engineFactory()) {
    // The client comes first because the factory takes it. If the factory returns null, `engine_`
    // stays null and the view records.
    client_ = std::make_shared<EngineClient>(this);
    engine_ = engineFactory()(client_);
    if (!engine_) client_.reset();  // no engine after all: the view records
  }
}

WebView::WebView(RecordingMode) {}

WebView::~WebView() {
  // Cut before the members are destroyed, so an event the engine sends while being torn down
  // cannot reach a half-destroyed view.
  if (client_) client_->detach();
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  // The engine is called before the strings are moved into the record.
  if (engine_) engine_->loadHTML(html, baseURL);
  loads_.push_back({std::move(html), std::move(baseURL)});
}

void WebView::load(URLRequest request) {
  if (engine_) engine_->loadURL(request.url, request.timeoutSeconds);
  requests_.push_back(std::move(request));
}

void WebView::evaluateJavaScript(std::string script, ScriptCompletion completion) {
  // Stays empty for an empty completion, so the null check in the other overload still works.
  // Otherwise an error reaches the caller as an absent value. The declared type also selects that
  // overload below.
  ScriptResultCompletion adapted;
  if (completion) {
    adapted = [completion = std::move(completion)](Result<std::optional<ScriptValue>> result) {
      completion(result ? std::move(*result) : std::nullopt);
    };
  }
  evaluateJavaScript(std::move(script), std::move(adapted));
}

void WebView::evaluateJavaScript(std::string script, ScriptResultCompletion completion) {
  scripts_.push_back(script);
  if (engine_) {
    engine_->evaluateJavaScript(script, [completion = std::move(completion)](Result<std::optional<ScriptValue>> result) {
      if (completion) completion(std::move(result));
    });
    return;
  }
  // Without an engine, the script and its completion wait here for `answerPendingScripts`.
  pending_.push_back({std::move(script), std::move(completion)});
}

void WebView::addScriptMessageHandler(std::weak_ptr<WebScriptMessageHandler> handler, std::string name) {
  // Checked before `operator[]` inserts the name. Adding "chartHandler" twice registers it with
  // the engine once, and later messages go to the second handler.
  const bool isNew = !handlers_.contains(name);
  handlers_[name] = std::move(handler);
  if (engine_ && isNew) engine_->addScriptMessageHandler(name);
}

void WebView::removeScriptMessageHandler(const std::string& name) {
  if (handlers_.erase(name) > 0 && engine_) engine_->removeScriptMessageHandler(name);
}

void WebView::setSize(Size size) {
  if (engine_) engine_->setSize(size);
}

void WebView::setHostView(View* view) {
  if (engine_) engine_->setHostView(view);
}

void WebView::takeSnapshot(std::function<void(Result<Image>)> completion) {
  if (!completion) return;
  if (!engine_) {
    // Runs before this call returns.
    completion(Error("web", "no web engine: the page is not drawn"));
    return;
  }
  engine_->takeSnapshot(std::move(completion));
}

void WebView::finishNavigation() {
  if (navigationDelegate) navigationDelegate->didFinishNavigation(*this);
}

void WebView::finishNavigation(std::optional<std::string> url) {
  if (url) url_ = std::move(url);
  finishNavigation();
}

void WebView::answerPendingScripts() {
  // Taken whole before any callback runs. If the first of two completions asks for a third script,
  // this call answers two and the third waits in `pending_`.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [script, completion] : pending) {
    // Without a responder the completion still runs, with an absent value.
    std::optional<ScriptValue> result = scriptResponder ? scriptResponder(script) : std::nullopt;
    if (completion) completion(std::move(result));
  }
}

void WebView::postScriptMessage(const std::string& name, const std::string& bodyJSON) {
  deliverScriptMessage(name, bodyJSON);
}

void WebView::deliverScriptMessage(const std::string& name, const std::string& bodyJSON) {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) return;
  // The lock keeps the handler alive during the call. A message for an expired handler is dropped,
  // though its name stays registered.
  if (auto handler = found->second.lock()) handler->didReceiveScriptMessage(*this, name, bodyJSON);
}

}  // namespace zorb::ui
